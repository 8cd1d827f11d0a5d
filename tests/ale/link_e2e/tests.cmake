# Three ale-station processes through tools/hfchannel, in real time.
add_dependencies(${ALE_TEST_TARGET} ale-station hfchannel)
target_compile_definitions(${ALE_TEST_TARGET} PRIVATE
  ALE_STATION_EXE="$<TARGET_FILE:ale-station>"
  HFCHANNEL_EXE="$<TARGET_FILE:hfchannel>")
# Real-time audio: run alone, so a loaded machine does not starve the stations.
# A test takes about a minute (the load test about six, the twenty-station
# net, when asked for, about three); with every wait run out a test must
# still end itself to print the consoles.
# The load test is the longest of the suite: it starts first.
set(ALE_TEST_PROPERTIES RUN_SERIAL TRUE TIMEOUT 600 COST 300)
