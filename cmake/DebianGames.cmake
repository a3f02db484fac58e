# Run by cpack once the game is installed in its staging folder: Debian keeps a game's
# executable in /usr/games. The assets stay in /usr/share/hingeknight, as far from it as from
# /usr/bin, so the game finds them the same way.
file(GLOB hk_staged_bins "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
if(NOT hk_staged_bins)
  message(FATAL_ERROR "no executable in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin to move to /usr/games")
endif()
file(MAKE_DIRECTORY "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/games")
foreach(bin IN LISTS hk_staged_bins)
  get_filename_component(name "${bin}" NAME)
  file(RENAME "${bin}" "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/games/${name}")
endforeach()
file(REMOVE_RECURSE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin")
