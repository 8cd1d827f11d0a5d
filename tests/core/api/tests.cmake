# A Python client on the TCP/IP text interface of a station linking through
# tools/hfchannel, in real time.
add_test(NAME koral_e2e
         COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/${d}/koral_e2e.py
                 $<TARGET_FILE:ale-station> $<TARGET_FILE:hfchannel>)
set_tests_properties(koral_e2e PROPERTIES TIMEOUT 240 LABELS "${d}" ${ALE_REALTIME} COST 100)
add_dependencies(${ALE_TEST_TARGET} ale-station hfchannel)
set(ALE_TEST_PROPERTIES ${ALE_REALTIME})
# Python KORAL, SMTP and POP3 clients on a running station: no raw control
# byte reaches its terminal or log, and a self-loading command file stops
# at its bound.
add_test(NAME boundaries_e2e
         COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/${d}/boundaries_e2e.py $<TARGET_FILE:ale-station>)
set_tests_properties(boundaries_e2e PROPERTIES TIMEOUT 120 LABELS "${d}")
# A station in a 16 MiB file system of its own, its log flooded by an SMTP
# client: the change made after it is saved (skipped where no tmpfs can be
# mounted).
add_test(NAME disk_reserve_e2e
         COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/${d}/disk_reserve_e2e.py $<TARGET_FILE:ale-station>)
set_tests_properties(disk_reserve_e2e PROPERTIES TIMEOUT 180 LABELS "${d}" SKIP_RETURN_CODE 77)
