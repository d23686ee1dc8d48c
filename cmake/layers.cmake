# Which layer may include which: the table of docs/architecture.md, read by the top-level
# CMakeLists.txt (a layer's USES must stay inside its row) and by check-includes.cmake (every
# #include of a layer's sources must stay inside its row). Opening a layer takes a change here.
set(VELMORA_LAYERS app graphics simulation input services math)
set(VELMORA_MAY_USE_app graphics simulation input services math platform)
set(VELMORA_MAY_USE_graphics simulation input services math platform)
set(VELMORA_MAY_USE_simulation input services math platform)
set(VELMORA_MAY_USE_input services platform)
set(VELMORA_MAY_USE_services platform)
set(VELMORA_MAY_USE_math)
# Libraries that are not layers of ours, and the layers that may link them.
set(VELMORA_MAY_LINK_bullet simulation)
