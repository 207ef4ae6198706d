# The full-wave model and runs of the openEMS solver (scripts/install-deps
# installs it): the configuration stops when it is missing.
find_program(KALVEN_OPENEMS openEMS REQUIRED)
find_program(KALVEN_NF2FF nf2ff REQUIRED)
kalven_unit_test(simulation_test SOURCES simulation_test.cpp LIBS kalven_simulation)
kalven_unit_test(far_field_test SOURCES far_field_test.cpp LIBS kalven_simulation)
kalven_unit_test(near_field_test SOURCES near_field_test.cpp LIBS kalven_simulation)
kalven_unit_test(mesh_study_test SOURCES mesh_study_test.cpp LIBS kalven_simulation)
target_link_libraries(near_field_test PRIVATE PkgConfig::HDF5)
# The test writes far-field files with the HDF5 library that the simulation
# itself only opens at run time.
target_link_libraries(simulation_test PRIVATE PkgConfig::HDF5)
# GCC 12 with the sanitizers at -O2 warns of an uninitialized std::function
# inside std::regex's automaton (libstdc++'s _StateT), which the regex
# constructor always initializes: a false positive of the compiler's.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(simulation_test PRIVATE -Wno-maybe-uninitialized)
endif()
