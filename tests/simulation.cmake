# The full-wave model and runs of the openEMS solver (scripts/install-deps
# installs it): the configuration stops when it is missing.
find_program(KALVEN_OPENEMS openEMS REQUIRED)
find_program(KALVEN_NF2FF nf2ff REQUIRED)
kalven_unit_test(simulation_test SOURCES simulation_test.cpp LIBS kalven_simulation)
