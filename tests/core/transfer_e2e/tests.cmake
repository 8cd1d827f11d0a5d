# A station in this process and an ale-station process through tools/hfchannel, in real time.
add_dependencies(${ALE_TEST_TARGET} ale-station hfchannel)
target_compile_definitions(${ALE_TEST_TARGET} PRIVATE
  ALE_STATION_EXE="$<TARGET_FILE:ale-station>"
  HFCHANNEL_EXE="$<TARGET_FILE:hfchannel>")
set(ALE_TEST_PROPERTIES ${ALE_REALTIME} TIMEOUT 400)
