# Each case records and replays a session of its own.
velmora_test(NAME hud_e2e LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/hud_test.cpp
  LIBS velmora_e2e_harness
  CASES HudEndToEnd.DefaultBindingsShowSevenWhiteCapsAndTheRestGrey
        HudEndToEnd.CapsButtonsAndReadoutsFollowTheirFrame
        HudEndToEnd.ReboundJumpLightsTheSpaceCapAndTheSpaceBarDoesNot)
