// Registration of the UI components (and the event system's) with the view-template registry, and of the
// media assets (audio clips, fonts, materials) with the asset-type registry.
#pragma once

namespace engine {

// Registers every UI component type with its template fields and the media asset loaders, once per
// process; later calls do nothing. The registries (ComponentTypes, AssetTypes) call it on first use, so
// a program needs no start-up call and no linker option to have these types. Main thread.
void RegisterUiTemplateTypes();

}  // namespace engine
