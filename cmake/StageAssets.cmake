# Copies the authored assets (not the pack sources, which the build turns into archives).
file(MAKE_DIRECTORY ${DST})
file(COPY ${SRC}/ DESTINATION ${DST}
  PATTERN "CMakeLists.txt" EXCLUDE
  PATTERN "packs" EXCLUDE)
