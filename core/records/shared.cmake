# The documents that all players share (guild, world boss, deification, trumpet, brawl).
target_sources(core PRIVATE
  shared_world.cpp)
