// Loaders of the media assets that bundles and the resources folder hold, registered with AssetTypes by
// RegisterUiTemplateTypes:
//   AudioClip  ".wav" (RIFF PCM/float) or ".ogg" (Vorbis or Opus): length, channels and rate from the headers;
//              nothing is decoded.
//   Font       ".ttf" or ".otf": line height (ascender - descender + line gap) and the advance of every
//              mapped character, in multiples of the font size; nothing is rasterised.
//   Material   ".mat.json": {"shader": "UI/Default", "floats": {"_MinX": 0}, "vectors": {"_Center": [x, y, z, w]},
//              "colors": {"_Color": [r, g, b, a]}, "textures": {"_MainTex": "texture asset name"}}, the
//              textures from the same bundle or folder.
//   RenderTexture ".rendertexture.json": {"width": 256, "height": 256}, each 1 to Texture2D::kMaxDimension.
// Each returns null after logging why when the file is missing, truncated or malformed. Main thread.
#pragma once

#include "engine/assets/Asset.h"

namespace engine {

struct AssetLoadContext;

AssetPtr LoadAudioClipAsset(const AssetLoadContext& ctx);
AssetPtr LoadFontAsset(const AssetLoadContext& ctx);
AssetPtr LoadMaterialAsset(const AssetLoadContext& ctx);
AssetPtr LoadRenderTextureAsset(const AssetLoadContext& ctx);

}  // namespace engine
