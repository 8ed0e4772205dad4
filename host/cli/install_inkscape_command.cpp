// contorneum install-inkscape-extensions: copies the Inkscape extensions
// (the .inx descriptions and their Python scripts, staged beside the
// executable in ../share/contorneum/inkscape) into a "contorneum" folder of
// Inkscape's user or system extensions folder, and records there the path
// of this executable, so that the scripts run this contorneum and no other.
// A manifest lists what was copied; --uninstall removes exactly that.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "cli/command.h"
#include "cli/exit_codes.h"

namespace contorneum::host {
namespace {

constexpr const char* kPrefix = "contorneum install-inkscape-extensions: ";
constexpr const char* kFolderName = "contorneum";
// Read by the scripts (contorneum_inkscape.py) to find the executable.
constexpr const char* kRecordedExecutableFile = "contorneum-executable.txt";
constexpr const char* kManifestFile = ".contorneum-installed";
constexpr const char* kSystemExtensions = "/usr/share/inkscape/extensions";

constexpr OptionSpec kOptions[] = {{"user", false}, {"system", false}, {"uninstall", false}};

int UsageError(CommandContext& context, const std::string& message) {
  context.err << kPrefix << message << "\nRun 'contorneum install-inkscape-extensions --help' for usage.\n";
  return kExitUsage;
}

int Failure(CommandContext& context, const std::string& message) {
  context.err << kPrefix << message << '\n';
  return kExitFailure;
}

StatusOr<std::filesystem::path> RunningExecutable() {
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return Status::Failure("cannot tell where this executable is: " + error.message());
  return executable;
}

// Inkscape reads user extensions from $XDG_CONFIG_HOME/inkscape/extensions,
// ~/.config/inkscape/extensions without it.
StatusOr<std::filesystem::path> UserExtensionsFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::filesystem::path(config) / "inkscape" / "extensions";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0')
    return Status::Failure("neither XDG_CONFIG_HOME nor HOME is set: cannot find the user's Inkscape folder");
  return std::filesystem::path(home) / ".config" / "inkscape" / "extensions";
}

// The staged extensions: share/contorneum/inkscape beside the bin/ folder.
StatusOr<std::filesystem::path> StagedExtensions(const std::filesystem::path& executable) {
  const std::filesystem::path staged =
      (executable.parent_path() / ".." / "share" / "contorneum" / "inkscape").lexically_normal();
  std::error_code error;
  if (!std::filesystem::is_directory(staged, error))
    return Status::Failure("the extension files are not where this executable expects them: " +
                           staged.string());
  return staged;
}

bool IsExtensionFile(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  return extension == ".inx" || extension == ".py";
}

// What an install put in place: the files of its folder, and the folders it
// had to create (its own and any missing ones above it), deepest first.
struct Manifest {
  std::vector<std::string> names;
  std::vector<std::filesystem::path> createdFolders;
};

constexpr std::string_view kCreatedFolderLine = "created-folder ";

Manifest ReadManifest(const std::filesystem::path& folder) {
  Manifest manifest;
  std::ifstream in(folder / kManifestFile);
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with(kCreatedFolderLine)) {
      manifest.createdFolders.emplace_back(line.substr(kCreatedFolderLine.size()));
      continue;
    }
    // Only plain names: a manifest can never make uninstall reach outside
    // its folder.
    if (!line.empty() && line.find('/') == std::string::npos && line != "." && line != "..")
      manifest.names.push_back(line);
  }
  return manifest;
}

// Writes bytes to folder/name through a temporary file, so that Inkscape
// never reads a half-written file.
Status WriteFileAtomically(const std::filesystem::path& target, const std::string& bytes) {
  const std::filesystem::path temporary = target.string() + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.flush();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return Status::Failure("cannot write " + target.string());
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return Status::Failure("cannot write " + target.string());
  }
  return Status();
}

Status CopyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return Status::Failure("cannot read " + from.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  Status written = WriteFileAtomically(to, bytes.str());
  if (!written.ok()) return written;
  std::error_code error;
  std::filesystem::permissions(to, std::filesystem::status(from, error).permissions(), error);
  return Status();
}

// Removes what the manifest names, then the manifest, then the folders it
// created when nothing else is left in them. Returns how many files went.
int RemoveInstalled(const std::filesystem::path& folder, bool keepFolders) {
  int removed = 0;
  std::error_code error;
  const Manifest manifest = ReadManifest(folder);
  for (const std::string& name : manifest.names) {
    if (std::filesystem::remove(folder / name, error)) ++removed;
  }
  std::filesystem::remove(folder / kManifestFile, error);
  // Python leaves its compiled copies of the scripts here.
  const std::filesystem::path cache = folder / "__pycache__";
  if (std::filesystem::is_directory(cache, error)) {
    for (const auto& entry : std::filesystem::directory_iterator(cache, error)) {
      const std::string stem = entry.path().filename().string();
      if (stem.starts_with("contorneum_") && entry.path().extension() == ".pyc")
        std::filesystem::remove(entry.path(), error);
    }
    std::filesystem::remove(cache, error);  // only if empty
  }
  if (keepFolders) return removed;
  std::filesystem::remove(folder, error);  // only if empty
  for (const std::filesystem::path& created : manifest.createdFolders) {
    // Absolute, and above the folder: anything else is not this command's.
    const std::string text = created.string();
    if (!created.is_absolute() || !folder.string().starts_with(text + "/")) continue;
    std::filesystem::remove(created, error);  // only if empty
  }
  return removed;
}

int RunInstallInkscape(CommandContext& context) {
  const ParsedArguments& arguments = context.arguments;
  if (!arguments.positional.empty())
    return UsageError(context, "unexpected argument \"" + arguments.positional.front() + "\"");
  if (arguments.HasFlag("user") && arguments.HasFlag("system"))
    return UsageError(context, "give --user or --system, not both");

  StatusOr<std::filesystem::path> extensions =
      arguments.HasFlag("system") ? StatusOr<std::filesystem::path>(std::filesystem::path(kSystemExtensions))
                                  : UserExtensionsFolder();
  if (!extensions.ok()) return Failure(context, extensions.message());
  const std::filesystem::path folder = extensions.value() / kFolderName;
  std::error_code error;

  if (arguments.HasFlag("uninstall")) {
    if (!std::filesystem::exists(folder / kManifestFile, error)) {
      context.out << "Nothing installed in " << folder.string() << ".\n";
      return kExitSuccess;
    }
    const int removed = RemoveInstalled(folder, false);
    context.out << "Removed " << removed << " files from " << folder.string() << ".\n";
    return kExitSuccess;
  }

  StatusOr<std::filesystem::path> executable = RunningExecutable();
  if (!executable.ok()) return Failure(context, executable.message());
  StatusOr<std::filesystem::path> staged = StagedExtensions(executable.value());
  if (!staged.ok()) return Failure(context, staged.message());

  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(staged.value(), error)) {
    if (entry.is_regular_file(error) && IsExtensionFile(entry.path())) files.push_back(entry.path());
  }
  if (error) return Failure(context, "cannot list " + staged->string() + ": " + error.message());
  if (files.empty()) return Failure(context, "no extension files in " + staged->string());
  std::sort(files.begin(), files.end());

  // An earlier install's files go first, so that none is left behind that
  // this one no longer has; the folders it created stay recorded.
  std::vector<std::filesystem::path> createdFolders;
  if (std::filesystem::exists(folder / kManifestFile, error)) {
    createdFolders = ReadManifest(folder).createdFolders;
    RemoveInstalled(folder, true);
  } else {
    for (std::filesystem::path missing = folder; !missing.empty() && !std::filesystem::exists(missing, error);
         missing = missing.parent_path()) {
      if (missing != folder) createdFolders.push_back(missing);
    }
  }
  std::filesystem::create_directories(folder, error);
  if (error) return Failure(context, "cannot create " + folder.string() + ": " + error.message());

  std::string manifest;
  for (const std::filesystem::path& created : createdFolders)
    manifest += std::string(kCreatedFolderLine) + created.string() + '\n';
  const auto record = [&](const std::string& name) { manifest += name + '\n'; };
  for (const std::filesystem::path& file : files) {
    const std::string name = file.filename().string();
    if (Status copied = CopyFileAtomically(file, folder / name); !copied.ok()) {
      (void)WriteFileAtomically(folder / kManifestFile, manifest);
      return Failure(context, copied.message());
    }
    record(name);
  }
  if (Status written = WriteFileAtomically(folder / kRecordedExecutableFile, executable->string() + '\n');
      !written.ok()) {
    (void)WriteFileAtomically(folder / kManifestFile, manifest);
    return Failure(context, written.message());
  }
  record(kRecordedExecutableFile);
  if (Status written = WriteFileAtomically(folder / kManifestFile, manifest); !written.ok())
    return Failure(context, written.message());

  context.out << "Installed " << files.size() << " extension files into " << folder.string() << ", running "
              << executable->string() << ".\n"
              << "Restart Inkscape to find them under Extensions > Contorneum.\n";
  return kExitSuccess;
}

constexpr std::string_view kHelp =
    "Usage: contorneum install-inkscape-extensions [--user | --system] [--uninstall]\n"
    "\n"
    "Installs the Inkscape extensions (Extensions > Contorneum: Vectorize Raster\n"
    "Image, Extract Colors, Simplify Path, Smooth Points, Sharpen Corners, Align\n"
    "Points, Right Drawing) into a contorneum folder of Inkscape's extensions\n"
    "folder, and records this executable's path there for them to run.\n"
    "\n"
    "Options:\n"
    "  --user       the user's folder (default): $XDG_CONFIG_HOME/inkscape/extensions,\n"
    "               or ~/.config/inkscape/extensions\n"
    "  --system     the system's folder, /usr/share/inkscape/extensions (needs root)\n"
    "  --uninstall  remove what an earlier install put there, and nothing else\n"
    "  --help       show this help\n"
    "\n"
    "Exit codes: 0 success, 1 failure, 2 usage error.\n";

const Command kInstallInkscape{"install-inkscape-extensions", "install the Inkscape extensions", kHelp,
                               kOptions, RunInstallInkscape};

}  // namespace

const Command& InstallInkscapeCommand() {
  return kInstallInkscape;
}

}  // namespace contorneum::host
