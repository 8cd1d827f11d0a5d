# Two processes on the simulated-channel back end, through tools/hfchannel.
add_test(NAME sound_sim_words_e2e
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/${d}/sim_words_e2e.sh
                 $<TARGET_FILE:hfchannel> $<TARGET_FILE:simword>)
# Real-time audio: a share of the cores, so that the stations are not starved.
set_tests_properties(sound_sim_words_e2e PROPERTIES TIMEOUT 180 LABELS "${d}" ${ALE_REALTIME} COST 100)
add_dependencies(${ALE_TEST_TARGET} hfchannel simword)
