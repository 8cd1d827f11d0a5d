# Two ale-station processes through tools/hfchannel, in real time, on a
# machine the test makes busy itself: it runs alone, so that its load does not
# reach the other real-time tests. It is the longest of the suite (about four
# minutes) and starts first.
add_dependencies(${ALE_TEST_TARGET} ale-station hfchannel)
target_compile_definitions(${ALE_TEST_TARGET} PRIVATE
  ALE_STATION_EXE="$<TARGET_FILE:ale-station>"
  HFCHANNEL_EXE="$<TARGET_FILE:hfchannel>")
set(ALE_TEST_PROPERTIES RUN_SERIAL TRUE TIMEOUT 600 COST 300)
