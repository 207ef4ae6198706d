# Fabrication outputs: panel geometry, STL, OpenSCAD, DXF and cut sheets. The
# outside programs that check the files are looked up here; a test whose
# program is missing is skipped and says which one.
find_program(KALVEN_ADMESH admesh)
find_program(KALVEN_OPENSCAD openscad)
find_program(KALVEN_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
kalven_unit_test(fabrication_test SOURCES fabrication_test.cpp LIBS kalven_fabrication PkgConfig::DXFLIB)
target_compile_definitions(fabrication_test PRIVATE
  KALVEN_ADMESH="${KALVEN_ADMESH}"
  KALVEN_OPENSCAD="${KALVEN_OPENSCAD}"
  KALVEN_PYTHON3="${KALVEN_PYTHON3}")
