# Makes the Debian package of this build (cpack -G DEB) and checks it as a Debian user meets it:
# its name, its dependencies on the runtime libraries (no -dev package), its files, no lintian
# errors, apt able to install it on this system, and the game started from the unpacked package
# finding its own assets. Says "no Debian package tools" (and is skipped) without dpkg-deb.
#   cmake -DBUILD=<build dir> -DOUT=<scratch dir> -P package_test.cmake
find_program(DPKG_DEB dpkg-deb)
if(NOT DPKG_DEB)
  message("no Debian package tools (dpkg-deb) here")
  return()
endif()
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(rc "${rc}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${OUT}")
# gzip: the check is of what the package holds, and xz would spend most of the test's time.
run(${CMAKE_CPACK_COMMAND} -G DEB --config "${BUILD}/CPackConfig.cmake" -B "${OUT}" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack -G DEB failed:\n${out}")
endif()
run(dpkg --print-architecture)
string(STRIP "${out}" arch)
file(GLOB debs "${OUT}/*.deb")
file(STRINGS "${BUILD}/CPackConfig.cmake" version REGEX "^set\\(CPACK_PACKAGE_VERSION ")
string(REGEX REPLACE ".*\"(.*)\".*" "\\1" version "${version}")
set(deb "${OUT}/hingeknight_${version}_${arch}.deb")
if(NOT debs STREQUAL deb)
  message(FATAL_ERROR "expected ${deb}, cpack made: ${debs}")
endif()

run(${DPKG_DEB} -f "${deb}" Depends)
message("Depends: ${out}")
foreach(lib libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libbox2d2 libtinyxml2 fonts-dejavu-core)
  if(NOT out MATCHES "(^|, )${lib}")
    message(FATAL_ERROR "the package does not depend on ${lib}")
  endif()
endforeach()
if(out MATCHES "-dev")
  message(FATAL_ERROR "the package depends on a development package")
endif()
run(${DPKG_DEB} -c "${deb}")
foreach(f usr/games/hingeknight usr/share/hingeknight/scenes/scenes.json usr/share/applications/hingeknight.desktop
          usr/share/icons/hicolor/scalable/apps/hingeknight.svg usr/share/doc/hingeknight/manual.html
          usr/share/doc/hingeknight/copyright usr/share/doc/hingeknight/changelog.gz)
  if(NOT out MATCHES " \\./${f}\n")
    message(FATAL_ERROR "not in the package: /${f}")
  endif()
endforeach()

find_program(LINTIAN lintian)
if(NOT LINTIAN)
  message(FATAL_ERROR "lintian is not installed (./setup.sh test installs it)")
endif()
run(${LINTIAN} --fail-on error "${deb}")
message("lintian:\n${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lintian found errors")
endif()

# What apt would do, without doing it: every dependency can be had here.
run(apt-get install --simulate --no-install-recommends "${deb}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "Inst hingeknight |hingeknight is already the newest version")
  message(FATAL_ERROR "apt could not install the package:\n${out}")
endif()

run(${DPKG_DEB} -x "${deb}" "${OUT}/root")
unset(ENV{HINGEKNIGHT_ASSETS})
# The whole start-up, every picture, sound and level file loaded from the package's own folder.
run("${OUT}/root/usr/games/hingeknight" --check)
if(NOT rc EQUAL 0 OR NOT out MATCHES "root/usr/share/hingeknight")
  message(FATAL_ERROR "the packaged game did not check its own assets:\n${out}")
endif()
