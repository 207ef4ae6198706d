# Fabrication outputs: panel geometry, STL, OpenSCAD, DXF and cut sheets. The
# outside programs that check the files (scripts/install-deps installs them)
# must be there: the configuration stops when one is missing.
find_program(KALVEN_ADMESH admesh REQUIRED)
find_program(KALVEN_OPENSCAD openscad REQUIRED)
find_program(KALVEN_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
kalven_unit_test(fabrication_test SOURCES fabrication_test.cpp font_caches_released.cpp
  LIBS kalven_fabrication PkgConfig::DXFLIB)
target_compile_definitions(fabrication_test PRIVATE
  KALVEN_ADMESH="${KALVEN_ADMESH}"
  KALVEN_OPENSCAD="${KALVEN_OPENSCAD}"
  KALVEN_PYTHON3="${KALVEN_PYTHON3}")
