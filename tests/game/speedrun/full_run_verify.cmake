# The committed full run, played as a player's run: it saves its replay as the personal best, that
# replay verifies headless, and the same replay with one key changed fails naming the frame.
#   cmake -DEXE=<hingeknight> -DREPLAY=<full run> -DWORK=<folder> -P full_run_verify.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(run expect_ok match)
  execute_process(COMMAND "${EXE}" --headless --settings-dir "${WORK}/settings" ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 300)
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "expected success, got exit ${rc}:\n${out}")
  elseif(NOT expect_ok AND rc EQUAL 0)
    message(FATAL_ERROR "expected a failure:\n${out}")
  endif()
  if(match AND NOT out MATCHES "${match}")
    message(FATAL_ERROR "output does not match \"${match}\":\n${out}")
  endif()
endfunction()

run(TRUE "" --replay "${REPLAY}" --frames 17400)
set(pb "${WORK}/settings/speedrun/full_run-pb.replay")
if(NOT EXISTS "${pb}" OR NOT EXISTS "${WORK}/settings/speedrun/full_run-pb.verify")
  message(FATAL_ERROR "the finished run left no personal-best replay in ${WORK}/settings/speedrun")
endif()
run(TRUE "the replay verifies" --replay "${pb}" --verify)

file(READ "${pb}" text)
string(REGEX REPLACE "\n([0-9]+) key-down D\n" "\n\\1 key-down A\n" tampered "${text}")
if(tampered STREQUAL text)
  message(FATAL_ERROR "found no walk key to change in ${pb}")
endif()
file(MAKE_DIRECTORY "${WORK}/tampered")
file(COPY "${WORK}/settings/speedrun/full_run-pb.verify" DESTINATION "${WORK}/tampered")
file(WRITE "${WORK}/tampered/full_run-pb.replay" "${tampered}")
run(FALSE "diverged at frame" --replay "${WORK}/tampered/full_run-pb.replay" --verify)
