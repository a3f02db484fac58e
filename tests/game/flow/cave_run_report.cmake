# Plays the committed side-cave run as a player's game does (the executable, headless) and reads
# its run report: the cave's reward earned, the knight back in the open level on the stage it
# went in from. -DGAME=the executable -DREPLAY=the replay -DOUT=a folder for the report.
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${GAME}" --headless --replay "${REPLAY}" --report "${OUT}/report.json"
                --settings-dir "${OUT}/settings" RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${REPLAY}: the game exited with ${rc}: ${err}")
endif()
file(READ "${OUT}/report.json" report)
string(JSON trail GET "${report}" bladeTrail)
string(JSON scene GET "${report}" scene)
string(JSON stage GET "${report}" activeStage)
string(JSON state GET "${report}" state)
if(NOT trail OR NOT scene EQUAL 1 OR NOT stage EQUAL 0 OR NOT state STREQUAL "Game")
  message(FATAL_ERROR "${REPLAY}: expected the ember trail earned and the knight back in the open level on stage 0, "
                      "got bladeTrail ${trail}, scene ${scene}, activeStage ${stage}, state ${state}")
endif()
message(STATUS "the cave's run: reward earned, back out on stage ${stage}")
