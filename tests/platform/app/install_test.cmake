# Installs the build into a fresh prefix and starts the installed game from there: it must find
# the installed assets, and the desktop entry, icon and manual must be in place.
#   cmake -DBUILD=<build dir> -DPREFIX=<empty dir> -P install_test.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}" RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(f bin/hingeknight share/hingeknight/scenes/scenes.json share/applications/hingeknight.desktop
          share/icons/hicolor/scalable/apps/hingeknight.svg share/doc/hingeknight/manual.html)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
unset(ENV{HINGEKNIGHT_ASSETS})
execute_process(COMMAND "${PREFIX}/bin/hingeknight" --check RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "share/hingeknight")
  message(FATAL_ERROR "the installed game did not use its installed assets")
endif()
