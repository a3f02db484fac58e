# cpack -G DEB: the installed game as a Debian package, hingeknight_<version>_<arch>.deb, with
# its dependencies on the runtime libraries worked out by dpkg-shlibdeps from the executable.
# Build for it with -DCMAKE_BUILD_TYPE=Release -DHK_BUILD_TESTS=OFF -DHK_SOURCE_ASSETS_FALLBACK=OFF
# (see the README's install section).

# Debian keeps a package's copyright file and change log beside its documents.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog hk_changelog_top LIMIT_COUNT 1)
if(NOT hk_changelog_top MATCHES "^hingeknight \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with \"${hk_changelog_top}\": give version ${PROJECT_VERSION} an entry first")
endif()
find_program(HK_GZIP gzip REQUIRED)
set(hk_changelog_gz ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${hk_changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
  COMMAND ${HK_GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${hk_changelog_gz}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(hk_changelog ALL DEPENDS ${hk_changelog_gz})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${hk_changelog_gz} DESTINATION ${HK_DOC_DIR})

set(HK_PACKAGE_MAINTAINER "Hinge Knight developers <maintainers@hingeknight.example.org>"
    CACHE STRING "The Debian package's maintainer, as \"Name <address>\"")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hingeknight)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Hinge Knight developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "physics platformer with a knight who climbs on his sword")
set(CPACK_PACKAGE_DESCRIPTION "Your knight cannot jump: a long sword hinged at his side, turned by the
hinge's motor, is how he climbs, vaults and pushes off the level. At the end
of the open stages sleeps a dragon; drive the sword into it to end the stage.
The sword grows one form longer, the next stage opens, and the run goes on
against the clock, with best times, splits, ghosts and verified replays.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the executable does not link but needs: the font it draws with, and xdg-open for the manual.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianGames.cmake)
include(CPack)
