# kalven-kit: its own rules in-process, and the program against golden
# outputs, against the kalven dialog, and on bad input.
kalven_unit_test(kit_test SOURCES kit_test.cpp LIBS kalven_kit)

add_executable(kit_program_test kit_program_test.cpp program_run.cpp)
target_link_libraries(kit_program_test PRIVATE kalven_kit kalven_textio GTest::gtest_main)
target_compile_definitions(kit_program_test PRIVATE
  KALVEN_BINARY="$<TARGET_FILE:kalven>"
  KALVEN_KIT_BINARY="$<TARGET_FILE:kalven-kit>"
  KALVEN_KIT_CASES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/kit"
  KALVEN_README="${PROJECT_SOURCE_DIR}/README.md")
add_dependencies(kit_program_test kalven kalven-kit)
gtest_discover_tests(kit_program_test DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST PROPERTIES LABELS kit)

# Output targets: devices, FIFOs, links, modes, full disks and interrupts.
add_executable(output_file_test output_file_test.cpp program_run.cpp)
target_link_libraries(output_file_test PRIVATE kalven_kit GTest::gtest_main)
target_compile_definitions(output_file_test PRIVATE KALVEN_KIT_BINARY="$<TARGET_FILE:kalven-kit>")
add_dependencies(output_file_test kalven-kit)
gtest_discover_tests(output_file_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS kit)
