# The full-wave model and runs of the openEMS solver (scripts/install-deps
# installs it): the configuration stops when it is missing.
find_program(KALVEN_OPENEMS openEMS REQUIRED)
find_program(KALVEN_NF2FF nf2ff REQUIRED)
kalven_unit_test(simulation_test SOURCES simulation_test.cpp LIBS kalven_simulation)
# GCC 12 with the sanitizers at -O2 warns of an uninitialized std::function
# inside std::regex's automaton (libstdc++'s _StateT), which the regex
# constructor always initializes: a false positive of the compiler's.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(simulation_test PRIVATE -Wno-maybe-uninitialized)
endif()
