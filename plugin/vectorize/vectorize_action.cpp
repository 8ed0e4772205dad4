/*
 * Plays a recorded action by laying its parameters over the global settings and running the
 * vectorizer once per target raster. The parameters go into gGlobals because RunVectorize takes
 * its settings from there, so PlayVectorizeAction saves those settings before ReadParameters
 * overwrites them. A palette text is parsed while the parameters are read and replaces the colour
 * list before any raster is listed. The loop over the rasters stops at the first failure, and the
 * saved settings return on every exit.
 */
#include "vectorize/vectorize_action.h"

#include <cstddef>
#include <cstring>

#include "colours/colour_extraction.h"
#include "colours/colour_list.h"
#include "frame/action_registration.h"
#include "frame/host_suites.h"
#include "frame/plugin_globals.h"
#include "tools/selection_walk.h"
#include "vectorize/vectorize_command.h"

namespace contorneum {

namespace {

// The most colours a "vpal" palette gives: as many as kPaletteTextCapacity
// holds.
constexpr int32_t kMaxPaletteColors = 256;

// The settings from the tolerance to the end of PluginGlobals, every tool
// parameter included, restored when playback ends on any path.
class SavedSettings {
 public:
  // Fields laid out before PixelThreshold are not saved, so a setting that playback changes must
  // be declared at or after it.
  static constexpr size_t kOffset = offsetof(PluginGlobals, PixelThreshold);
  static constexpr size_t kSize = sizeof(PluginGlobals) - kOffset;

  // The copy is bytewise and reads through gGlobals, which must therefore be non-null before an
  // object is made and until it is destroyed.
  SavedSettings() { std::memcpy(bytes_, Settings(), kSize); }
  ~SavedSettings() { std::memcpy(Settings(), bytes_, kSize); }
  SavedSettings(const SavedSettings&) = delete;
  SavedSettings& operator=(const SavedSettings&) = delete;

 private:
  static unsigned char* Settings() { return reinterpret_cast<unsigned char*>(gGlobals) + kOffset; }
  unsigned char bytes_[kSize];
};

// Absent keys (and keys of another type) leave their setting alone; any
// other failure of the host ends playback.
[[nodiscard]] ErrorCode Absent(ErrorCode error, bool* present) {
  *present = error == kNoError;
  // The caller tells an absent key from a read one by *present alone, since both give kNoError.
  return error == kNotFoundError ? kNoError : error;
}

struct PlaybackOptions {
  int32_t colorCount = 0;     // "vncl"; 0 automatic
  bool paletteGiven = false;  // "vpal" filled the colour list
};

// Values are stored as they are read, without a range check; the caller checks the method
// afterwards. An error midway leaves the earlier keys already written, and the caller's
// SavedSettings undoes them. The shared integer and name buffers mean something only while present
// is true for the call just made.
[[nodiscard]] ErrorCode ReadParameters(ParamValueRef parameters, PlaybackOptions* options) {
  const ActionManagerSuite* actions = suites::ActionManager();
  bool present = false;
  char name[256] = {};
  int32_t integer = 0;
  if (ErrorCode error = Absent(
          actions->GetEnumerated(parameters, kVectorizeMethodKey, name, sizeof name, &integer), &present)) {
    return error;
  }
  if (present) gGlobals->Method = integer;
  double real = 0;
  char unit[5] = {};
  if (ErrorCode error =
          Absent(actions->GetRealWithUnit(parameters, kVectorizeToleranceKey, &real, unit), &present)) {
    return error;
  }
  if (present) gGlobals->PixelThreshold = real;
  if (ErrorCode error = Absent(actions->GetInteger(parameters, kVectorizeIgnoreDustKey, &integer), &present))
    return error;
  if (present) gGlobals->MinPathSurface = integer;
  if (ErrorCode error =
          Absent(actions->GetEnumerated(parameters, kVectorizeNestedAreasKey, name, sizeof name, &integer),
                 &present)) {
    return error;
  }
  if (present) gGlobals->TrapColors = integer;
  bool boolean = false;
  if (ErrorCode error =
          Absent(actions->GetBoolean(parameters, kVectorizeIncludeWhiteKey, &boolean), &present))
    return error;
  if (present) gGlobals->IncludeWhite = boolean ? 1 : 0;

  if (ErrorCode error = Absent(actions->GetInteger(parameters, kVectorizeColorCountKey, &integer), &present))
    return error;
  // Zero and negative counts both become 0, the automatic choice.
  if (present) options->colorCount = integer > 0 ? integer : 0;
  char palette[kPaletteTextCapacity] = {};
  if (ErrorCode error =
          Absent(actions->GetString(parameters, kVectorizePaletteKey, palette, sizeof palette), &present)) {
    return error;
  }
  // 256 colours with 255 single separators take 2047 characters, 2048 bytes with the terminator,
  // and pass the 2049-byte limit; one more character reaches it and is refused.
  if (present) {
    // A text that filled the buffer may have been cut: refused rather than
    // read as a shorter palette.
    if (std::strlen(palette) + 1 >= sizeof palette) return kColorListError;
    if (ErrorCode error = FillColorListFromText(palette)) return error;
    options->paletteGiven = true;
  }
  return kNoError;
}

// A list of rasters disposed of on every path.
class RasterList {
 public:
  RasterList() = default;
  ~RasterList() {
    if (list_ != 0) (void)suites::Memory()->DisposeHandle(list_);
  }
  RasterList(const RasterList&) = delete;
  RasterList& operator=(const RasterList&) = delete;

  // Meant for a call that fills the empty list; writing over a handle already held would lose it,
  // as only the last one is disposed of.
  MemHandle* Address() { return &list_; }
  MemHandle Get() const { return list_; }

 private:
  MemHandle list_ = 0;
};

bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',';
}

// Gives 0 to 15 for a digit of either case, or -1 for any other character, which lets the caller
// test for a negative value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#rrggbb" at word, exactly seven characters long.
bool ParseHexColor(const char* word, size_t length, PixelColor* color) {
  if (length != 7 || word[0] != '#') return false;
  uint16_t channels[3] = {};
  for (int c = 0; c < 3; ++c) {
    const int high = HexDigit(word[1 + 2 * c]);
    const int low = HexDigit(word[2 + 2 * c]);
    if (high < 0 || low < 0) return false;
    // Multiplying by 257 repeats the byte in both halves: 0x80 becomes 0x8080 and 0xff becomes
    // 0xffff, so full intensity stays full.
    channels[c] = static_cast<uint16_t>((high * 16 + low) * 257);  // 8 bits widened to the 16-bit scale
  }
  *color = PixelColor{0, channels[0], channels[1], channels[2]};
  return true;
}

}  // namespace

// Works in two passes: the whole text is parsed into a local array first, and the old list is
// disposed of only once every word has proved valid.
ErrorCode FillColorListFromText(const char* text) {
  PixelColor colors[kMaxPaletteColors];
  int32_t count = 0;
  for (const char* cursor = text; *cursor != '\0';) {
    if (IsSeparator(*cursor)) {
      ++cursor;
      continue;
    }
    size_t length = 0;
    while (cursor[length] != '\0' && !IsSeparator(cursor[length])) ++length;
    // The count is tested first so that a 257th word is refused before colors[count] could point
    // past the array.
    if (count == kMaxPaletteColors || !ParseHexColor(cursor, length, &colors[count])) return kColorListError;
    ++count;
    cursor += length;
  }
  if (count == 0) return kColorListError;

  if (ErrorCode error = DisposeColorList()) return error;
  if (ErrorCode error = EnsureColorList()) return error;
  for (int32_t i = 0; i < count; ++i) {
    // Set anew for each colour because the call takes it by address; every insertion thus asks for
    // the end of the list, in text order.
    int32_t position = kAppendPosition;
    if (ErrorCode error = InsertPixelColor(colors[i], gColorList, &position)) return error;
  }
  return kNoError;
}

ErrorCode PlayVectorizeAction(ParamValueRef parameters) {
  if (gGlobals == nullptr) return kVectorizeError;
  // Must be constructed after the null check, since it copies through gGlobals, and before
  // ReadParameters changes anything.
  SavedSettings saved;
  PlaybackOptions options;
  if (ErrorCode error = ReadParameters(parameters, &options)) return error;
  // Tested after the reading, so it covers both a recorded method and the user's own one when the
  // key is absent.
  if (gGlobals->Method < kMethodBlackAndWhite || gGlobals->Method > kMethodMaskPath) return kVectorizeError;

  RasterList rasters;
  if (ErrorCode error = ListTargetRasters(rasters.Address())) return error;
  size_t count = 0;
  if (ErrorCode error = CountListedArt(rasters.Get(), &count)) return error;
  ErrorCode result = kNoError;
  // The count is taken before the first run. With no target the loop is skipped and the result is
  // kNoError.
  for (size_t i = 0; i < count && result == kNoError; ++i) {
    ArtHandle raster = nullptr;
    if (ErrorCode error = ListedArtAt(rasters.Get(), i, &raster)) return error;
    // Extraction is repeated for each raster, so each is traced with its own colours. RunVectorize
    // extracts only when the list has fewer than two entries, and then with a count of 0, so the
    // wanted count has to be applied here.
    if (gGlobals->Method == kMethodColors && !options.paletteGiven) {
      if (ErrorCode error = ExtractColors(raster, options.colorCount)) return error;
    }
    // The empty area and zero dragged flag make the run take the whole raster instead of a crop.
    VectorizeRequest request{};
    request.target = raster;
    result = RunVectorize(request);
  }
  return result;
}

}  // namespace contorneum
