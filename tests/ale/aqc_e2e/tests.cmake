# Two ale-station processes through tools/hfchannel, in real time.
add_dependencies(${ALE_TEST_TARGET} ale-station hfchannel)
target_compile_definitions(${ALE_TEST_TARGET} PRIVATE
  ALE_STATION_EXE="$<TARGET_FILE:ale-station>"
  HFCHANNEL_EXE="$<TARGET_FILE:hfchannel>")
# Real-time audio: a share of the cores, so that the stations are not starved.
set(ALE_TEST_PROPERTIES ${ALE_REALTIME})
