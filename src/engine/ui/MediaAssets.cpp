// Media asset loaders: audio clip headers (RIFF WAVE, Ogg Vorbis and Opus), font metrics and glyph records
// (TrueType and OpenType, read by FreeType) and materials described in JSON. Every read is bounds-checked:
// outside files are untrusted.
#include "engine/ui/MediaAssets.h"
#include "engine/core/JsonLimits.h"

#include "engine/assets/AssetTypes.h"
#include "engine/core/Log.h"
#include "engine/image/RenderTexture.h"
#include "engine/image/Texture2D.h"
#include "engine/ui/AudioClip.h"
#include "engine/ui/Font.h"
#include "engine/ui/Material.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
namespace {

// Little- and big-endian reads that report running past the end instead of reading it.
class Bytes {
public:
    explicit Bytes(std::string_view data) : data_(data) {}
    std::size_t size() const { return data_.size(); }
    const char* data() const { return data_.data(); }
    // Compares by subtraction because at + n could wrap around for a huge n. The first test keeps
    // the subtraction from going below 0: of 10 bytes, 6 can be read at 4, but not 7.
    bool Has(std::size_t at, std::size_t n) const { return at <= data_.size() && n <= data_.size() - at; }
    // Too short a read gives an empty view, which matches none of the tags compared with it, so
    // callers need no separate bounds check.
    std::string_view Tag(std::size_t at, std::size_t n) const { return Has(at, n) ? data_.substr(at, n) : std::string_view{}; }
    // Takes at most 8 bytes, since a wider shift would be undefined. The bytes 0x10 0x27 give
    // 0x2710, or 10000.
    std::optional<std::uint64_t> Le(std::size_t at, std::size_t n) const {
        if (!Has(at, n)) return std::nullopt;
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(Byte(at + i)) << (8 * i);
        return v;
    }
    std::optional<std::uint32_t> Be(std::size_t at, std::size_t n) const {
        if (!Has(at, n)) return std::nullopt;
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v = (v << 8) | Byte(at + i);
        return v;
    }

private:
    // Plain char may be signed; without the cast a byte such as 0xFF would widen to a negative
    // number and set the higher bits of the result.
    std::uint8_t Byte(std::size_t at) const { return static_cast<std::uint8_t>(data_[at]); }
    std::string_view data_;
};

struct ClipFacts {
    // Counted per channel, as one moment of sound. Kept in 64 bits until LoadAudioClipAsset caps
    // it to an int.
    std::uint64_t samples = 0;
    int channels = 0;
    int frequency = 0;
};

std::optional<ClipFacts> ReadWav(const Bytes& b, std::string& why) {
    // The size field at bytes 4 to 7 is not consulted; the walk is bounded by the bytes actually
    // present.
    if (b.Tag(0, 4) != "RIFF" || b.Tag(8, 4) != "WAVE") {
        why = "not a RIFF WAVE file";
        return std::nullopt;
    }
    ClipFacts facts;
    std::uint32_t blockAlign = 0;
    bool haveFormat = false;
    std::size_t at = 12;
    // Walks the chunks, each with a 4-byte id and a 4-byte size, and returns at the first data
    // chunk. The condition covers both fields, so the size below can be dereferenced directly.
    while (b.Has(at, 8)) {
        const std::string_view id = b.Tag(at, 4);
        const std::uint64_t size = *b.Le(at + 4, 4);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            const auto channels = b.Le(body + 2, 2);
            const auto rate = b.Le(body + 4, 4);
            const auto align = b.Le(body + 12, 2);
            // Two different shortages: the size test catches a chunk that declares too little, the
            // empty optionals a file that ends inside the chunk.
            if (size < 16 || !channels || !rate || !align) {
                why = "the format chunk is short";
                return std::nullopt;
            }
            facts.channels = static_cast<int>(*channels);
            // The rate is an unsigned 32-bit number and may exceed an int, so it is capped before
            // narrowing.
            facts.frequency = static_cast<int>(std::min<std::uint64_t>(*rate, std::numeric_limits<int>::max()));
            blockAlign = static_cast<std::uint32_t>(*align);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                why = "the data chunk comes before the format chunk";
                return std::nullopt;
            }
            // The block size divides the data length below, so a zero must be rejected first.
            if (facts.channels == 0 || facts.frequency == 0 || blockAlign == 0) {
                why = "zero channels, rate or block size";
                return std::nullopt;
            }
            // A stream's writer may leave the size unset: count what is there.
            const std::uint64_t present = std::min<std::uint64_t>(size, b.size() - body);
            // With a declared size of 0xFFFFFFFF, 4000 bytes left and blocks of 4, this gives 1000
            // samples. An incomplete last block is dropped.
            facts.samples = present / blockAlign;
            return facts;
        }
        // Chunks are padded to an even length, so a size of 5 moves on by 6. Capping the step at
        // the file size keeps it within size_t; a step past the end simply ends the loop.
        at = body + static_cast<std::size_t>(std::min<std::uint64_t>(size + (size & 1), b.size()));
    }
    why = haveFormat ? "no data chunk" : "no format chunk";
    return std::nullopt;
}

std::optional<ClipFacts> ReadOgg(const Bytes& b, std::string& why) {
    ClipFacts facts;
    std::uint64_t preSkip = 0;
    std::optional<std::uint32_t> serial;
    std::uint64_t lastGranule = 0;
    std::size_t at = 0;
    bool first = true;
    // Steps from page to page without decoding sound. The first page names the codec and its
    // format, and the last usable granule position of that stream gives the length. The 27 bytes
    // are the fixed part of a page header.
    while (b.Has(at, 27) && b.Tag(at, 4) == "OggS") {
        const std::uint64_t granule = *b.Le(at + 6, 8);
        const auto pageSerial = static_cast<std::uint32_t>(*b.Le(at + 14, 4));
        const auto segments = static_cast<std::size_t>(*b.Le(at + 26, 1));
        // A page cut off by the end of the file ends the walk, and what the earlier pages gave
        // still counts.
        if (!b.Has(at + 27, segments)) break;
        std::size_t bodySize = 0;
        // The body's length is the sum of the segment table: entries of 255, 255 and 10 make 520
        // bytes.
        for (std::size_t i = 0; i < segments; ++i) bodySize += static_cast<std::size_t>(*b.Le(at + 27 + i, 1));
        const std::size_t body = at + 27 + segments;
        if (!b.Has(body, bodySize)) break;
        if (first) {
            first = false;
            serial = pageSerial;
            // The size test covers the last field read, the rate at bytes 12 to 15. The whole body
            // is already known to be present, so the reads below can be dereferenced.
            if (b.Tag(body, 7) == std::string_view("\x01vorbis", 7) && bodySize >= 16) {
                facts.channels = static_cast<int>(*b.Le(body + 11, 1));
                facts.frequency = static_cast<int>(std::min<std::uint64_t>(*b.Le(body + 12, 4), std::numeric_limits<int>::max()));
            } else if (b.Tag(body, 8) == "OpusHead" && bodySize >= 19) {
                facts.channels = static_cast<int>(*b.Le(body + 9, 1));
                // Opus has the decoder discard this many samples at the start; they are taken off
                // the length at the end.
                preSkip = *b.Le(body + 10, 2);
                facts.frequency = 48000;  // Opus positions count at 48 kHz whatever the input rate
            } else {
                why = "the first stream is neither Vorbis nor Opus";
                return std::nullopt;
            }
        } else if (pageSerial == *serial && granule != std::numeric_limits<std::uint64_t>::max()) {
            lastGranule = granule;
        }
        // Each step is at least the 27 header bytes, so the loop ends even when pages have empty
        // bodies.
        at = body + bodySize;
    }
    if (first) {
        why = "not an Ogg file";
        return std::nullopt;
    }
    if (facts.channels == 0 || facts.frequency == 0) {
        why = "zero channels or rate";
        return std::nullopt;
    }
    // The unsigned subtraction would wrap if the skip were larger. A last position of 48312 with a
    // skip of 312 leaves 48000 samples, one second of Opus.
    facts.samples = lastGranule > preSkip ? lastGranule - preSkip : 0;
    return facts;
}

// ---- Fonts ---------------------------------------------------------------------------------------------

constexpr std::size_t kMaxMappedCharacters = 1u << 17;

// A FreeType library with one face read from memory, released together.
struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FreeTypeFace() = default;
    // A copy would hold the same handles and release them a second time.
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;
    ~FreeTypeFace() {
        // The face goes first: releasing the library also destroys its faces, and the handle would
        // then dangle.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// The font's line height and advances, and a glyph record a character in font units (the records' size is
// the units per em): boxes from the glyph outlines, advances from the horizontal metrics.
std::shared_ptr<Font> ReadFont(const Bytes& b, const std::string& name, std::string& why) {
    const std::string_view version = b.Tag(0, 4);
    // The length is spelled out because the literal starts with a null byte, at which a plain
    // conversion would stop and yield an empty view.
    if (version != std::string_view("\0\1\0\0", 4) && version != "OTTO" && version != "true") {
        why = "not a TrueType or OpenType font";
        return nullptr;
    }
    FreeTypeFace ft;
    if (FT_Init_FreeType(&ft.library) != 0) {
        why = "the font library did not start";
        return nullptr;
    }
    // FreeType reads from this buffer without copying it, so the bytes must outlive the face. They
    // do, as ft is released when this function returns and the caller still holds them.
    if (FT_New_Memory_Face(ft.library, reinterpret_cast<const FT_Byte*>(b.data()), static_cast<FT_Long>(b.size()), 0,
                           &ft.face) != 0) {
        why = "its tables do not read (head, hhea, hmtx, cmap, maxp and the glyphs)";
        return nullptr;
    }
    FT_Face face = ft.face;
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    // The header belongs to the face and must not be freed here. It is null when the font has no
    // such table.
    if (!FT_IS_SFNT(face) || !hhea) {
        why = "a head, hhea, hmtx or cmap table is missing or short";
        return nullptr;
    }
    // The line height and the advances are divided by this number.
    if (face->units_per_EM == 0) {
        why = "zero units per em";
        return nullptr;
    }
    // The walk below follows the selected map, so this choice is what makes its codes Unicode code
    // points.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        why = "no readable Unicode character map";
        return nullptr;
    }
    auto font = std::make_shared<Font>(name);
    const float em = static_cast<float>(face->units_per_EM);
    // The descender is normally negative, so subtracting it adds to the height: 800, -200 and a
    // gap of 90 at 1000 units per em give 1.09.
    font->lineHeight = static_cast<float>(hhea->Ascender - hhea->Descender + hhea->Line_Gap) / em;
    font->fontSize = face->units_per_EM;
    std::vector<CharacterInfo> records;
    bool capped = false;
    FT_UInt glyph = 0;
    // FreeType sets the glyph index to 0 when the map has no more characters, so the index ends
    // the loop, not the code.
    for (FT_ULong cp = FT_Get_First_Char(face, &glyph); glyph != 0; cp = FT_Get_Next_Char(face, cp, &glyph)) {
        if (cp > 0x10FFFF) break;
        // Tested before adding, so a font with exactly 131072 characters is read whole and no
        // warning is logged.
        if (font->advances.size() >= kMaxMappedCharacters) {
            capped = true;
            break;
        }
        FT_Fixed advance = 0;
        // A character without an advance is left out of both the advances and the records, so the
        // two describe the same characters.
        if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) continue;
        // The table holds fractions of the em while the record below keeps font units: 500 of 1000
        // is stored as 0.5 here and as 500 there.
        font->advances[static_cast<char32_t>(cp)] = static_cast<float>(advance) / em;
        CharacterInfo info;
        info.index = static_cast<int>(cp);
        info.size = face->units_per_EM;
        info.advance = static_cast<int>(advance);
        // A glyph whose outline does not read keeps an empty box on the baseline.
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
            const FT_Glyph_Metrics& m = face->glyph->metrics;
            info.minX = static_cast<int>(m.horiBearingX);
            info.maxX = static_cast<int>(m.horiBearingX + m.width);
            info.maxY = static_cast<int>(m.horiBearingY);
            // The vertical bearing is the top edge measured up from the baseline: a bearing of 700
            // and a height of 900 put the bottom at -200.
            info.minY = static_cast<int>(m.horiBearingY - m.height);
            info.glyphWidth = static_cast<int>(m.width);
            info.glyphHeight = static_cast<int>(m.height);
        }
        records.push_back(info);
    }
    font->SetCharacterInfo(std::move(records));
    if (capped) Log::Warning("Font " + name + ": only the first " + std::to_string(kMaxMappedCharacters) + " characters are measured");
    return font;
}

// ---- Materials -----------------------------------------------------------------------------------------

bool ReadNumbers(const nlohmann::json& v, std::size_t min, std::size_t max, float* out) {
    // The caller's array must have room for max floats. Entries beyond the given ones keep the
    // caller's defaults, and after a failure the array may be partly filled.
    if (!v.is_array() || v.size() < min || v.size() > max) return false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}

}  // namespace

AssetPtr LoadAudioClipAsset(const AssetLoadContext& ctx) {
    auto bytes = ctx.ReadEntryFile();
    // An unreadable entry file ends the load here without a message from this function.
    if (!bytes) return nullptr;
    // Only a view of the buffer, so bytes has to stay alive while the reader works.
    const Bytes b(*bytes);
    std::string why;
    // Whatever does not start with the Ogg tag goes to the WAVE reader, so a file of an unknown
    // kind is reported as not being RIFF WAVE.
    const auto facts = b.Tag(0, 4) == "OggS" ? ReadOgg(b, why) : ReadWav(b, why);
    if (!facts) {
        Log::Error("AudioClip " + ctx.name + ": " + why);
        return nullptr;
    }
    // Capped rather than cut off, since a plain narrowing could turn a huge count negative.
    const auto samples = static_cast<int>(std::min<std::uint64_t>(facts->samples, std::numeric_limits<int>::max()));
    return AudioClip::Create(ctx.name, samples, facts->channels, facts->frequency);
}

AssetPtr LoadFontAsset(const AssetLoadContext& ctx) {
    auto bytes = ctx.ReadEntryFile();
    if (!bytes) return nullptr;
    std::string why;
    auto font = ReadFont(Bytes(*bytes), ctx.name, why);
    if (!font) Log::Error("Font " + ctx.name + ": " + why);
    return font;
}

AssetPtr LoadRenderTextureAsset(const AssetLoadContext& ctx) {
    auto bytes = ctx.ReadEntryFile();
    if (!bytes) return nullptr;
    // With exceptions switched off, malformed text gives a discarded value that is not an object.
    // Both sides then come out as -1, and the one message below covers that case too.
    const auto doc = nlohmann::json::parse(*bytes, nullptr, false);
    const auto side = [&](const char* key) -> int {
        // The order matters: the document is const, and indexing a const object with a missing key
        // is undefined, so contains must come first.
        if (!doc.is_object() || !doc.contains(key) || !doc[key].is_number_integer()) return -1;
        // Read as 64 bits so that the range is checked before narrowing; a huge number cannot wrap
        // into a valid side.
        const long long v = doc[key].get<long long>();
        return v > 0 && v <= Texture2D::kMaxDimension ? static_cast<int>(v) : -1;
    };
    const int width = side("width");
    const int height = side("height");
    if (width < 0 || height < 0) {
        Log::Error("RenderTexture " + ctx.name + ": needs a width and a height of 1 to " +
                   std::to_string(Texture2D::kMaxDimension));
        return nullptr;
    }
    auto texture = std::make_shared<RenderTexture>(width, height);
    texture->SetName(ctx.name);
    return texture;
}

AssetPtr LoadMaterialAsset(const AssetLoadContext& ctx) {
    auto bytes = ctx.ReadEntryFile();
    if (!bytes) return nullptr;
    // The first bad entry rejects the whole material: it is logged and null is returned, so no
    // half-filled material gets out.
    const auto fail = [&](const std::string& why) -> AssetPtr {
        Log::Error("Material " + ctx.name + ": " + why);
        return nullptr;
    };
    std::string why;
    const auto parsed = ParseJson(*bytes, &why);
    if (!parsed) return fail(why);
    const nlohmann::json& doc = *parsed;
    if (!doc.is_object()) return fail("not a JSON object");
    auto material = std::make_shared<Material>();
    material->SetName(ctx.name);
    if (auto it = doc.find("shader"); it != doc.end()) {
        if (!it->is_string()) return fail("\"shader\" is not a text");
        material->shader = it->get<std::string>();
    }
    const auto section = [&](const char* key) -> const nlohmann::json* {
        auto it = doc.find(key);
        // Points into the parsed document, so it is valid only while that lives. Null means the
        // section is absent, which is allowed.
        return it == doc.end() ? nullptr : &*it;
    };
    // The shapes of all the sections are checked before any is read, so a malformed one is
    // reported before textures are loaded.
    for (const char* key : {"floats", "vectors", "colors", "textures"}) {
        if (const auto* s = section(key); s && !s->is_object()) return fail(std::string("\"") + key + "\" is not an object");
    }
    if (const auto* s = section("floats")) {
        for (const auto& [name, v] : s->items()) {
            if (!v.is_number()) return fail("float " + name + " is not a number");
            material->SetFloat(name, v.get<float>());
        }
    }
    if (const auto* s = section("vectors")) {
        for (const auto& [name, v] : s->items()) {
            // Missing components stay 0: [1, 2] is stored as (1, 2, 0, 0).
            float f[4] = {0, 0, 0, 0};
            if (!ReadNumbers(v, 2, 4, f)) return fail("vector " + name + " is not [x, y, z, w]");
            material->SetVector(name, {f[0], f[1], f[2], f[3]});
        }
    }
    if (const auto* s = section("colors")) {
        for (const auto& [name, v] : s->items()) {
            // Alpha starts at 1, so a colour of three numbers is opaque: [1, 0, 0] becomes (1, 0,
            // 0, 1).
            float f[4] = {0, 0, 0, 1};
            if (!ReadNumbers(v, 3, 4, f)) return fail("colour " + name + " is not [r, g, b, a]");
            Color c;
            c.r = f[0];
            c.g = f[1];
            c.b = f[2];
            c.a = f[3];
            material->SetColor(name, c);
        }
    }
    if (const auto* s = section("textures")) {
        for (const auto& [name, v] : s->items()) {
            if (!v.is_string()) return fail("texture " + name + " is not an asset name");
            // Textures are named, not embedded, so loading a material loads the assets it refers
            // to as well. A null result fails the material instead of being stored as an empty
            // texture.
            auto texture = AssetCast<Texture2D>(ctx.loadAsset(v.get<std::string>(), Texture2D::kAssetType));
            if (!texture) return fail("texture " + v.get<std::string>() + " not found");
            material->SetTexture(name, std::move(texture));
        }
    }
    return material;
}

}  // namespace engine
