# Two stations through tools/hfchannel, in real time: ale-station receives,
# modem-message-station sends. The sender is built from this folder's .cc
# file, which the folder's test program (its .cpp files) does not include.
add_executable(modem-message-station ${CMAKE_CURRENT_LIST_DIR}/modem_message_station.cc
               ${CMAKE_SOURCE_DIR}/app/ale-station/headless_front_end.cpp)
target_include_directories(modem-message-station PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(modem-message-station PRIVATE engine platform)
add_dependencies(${ALE_TEST_TARGET} ale-station hfchannel modem-message-station)
target_compile_definitions(${ALE_TEST_TARGET} PRIVATE
  ALE_STATION_EXE="$<TARGET_FILE:ale-station>"
  HFCHANNEL_EXE="$<TARGET_FILE:hfchannel>"
  MODEM_MESSAGE_STATION_EXE="$<TARGET_FILE:modem-message-station>")
# Real-time audio: a share of the cores, so that the stations are not starved.
# A test takes about a minute; with every wait run out it ends itself within
# about four to print the consoles.
set(ALE_TEST_PROPERTIES ${ALE_REALTIME} TIMEOUT 400)
