// embed-assets: compresses the files of the page folder into C++ source for the asset table.
//
//   embed-assets --folder <dir> --list <file> --output <file.cpp> --namespace <a::b> --name <name>
//
// The list names the files to store, one path relative to the folder per line with "/" between
// components; the build writes it from the folder's contents. The output is replaced only when its
// text changes, so an unchanged page rebuilds nothing.
#include <algorithm>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "brotli_encoding.hpp"
#include "table_source.hpp"

namespace embed_assets {
namespace {

namespace fs = std::filesystem;

// Failures travel upwards as text ready to print; main adds only the program's name in front.
template <class T>
using Result = std::expected<T, std::string>;

struct Options {
  fs::path folder;
  fs::path list;
  fs::path output;
  std::string qualified_namespace;
  std::string name;
};

// ASCII ranges are spelled out, so the answer does not depend on the locale. The test for empty
// text comes first because front() and begin() + 1 need at least one character.
bool is_identifier(std::string_view text) {
  const auto is_start = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  const auto is_rest = [&](char c) { return is_start(c) || (c >= '0' && c <= '9'); };
  return !text.empty() && is_start(text.front()) && std::all_of(text.begin() + 1, text.end(), is_rest);
}

// Checks and strips one component at each "::", then checks what is left: "a::b" tests "a", then
// "b". A leading, trailing or doubled separator leaves an empty component, which is_identifier
// refuses, as it does the single colon in "a:b".
bool is_qualified_identifier(std::string_view text) {
  for (std::size_t separator = text.find("::"); separator != std::string_view::npos; separator = text.find("::")) {
    if (!is_identifier(text.substr(0, separator))) {
      return false;
    }
    text.remove_prefix(separator + 2);
  }
  return is_identifier(text);
}

Result<Options> parse_options(int argc, char** argv) {
  std::map<std::string, std::string, std::less<>> values;
  // Takes flag and value in pairs and stops before a flag with no value; a repeated flag keeps its
  // last value.
  for (int i = 1; i + 1 < argc; i += 2) {
    values[argv[i]] = argv[i + 1];
  }
  const char* usage = "usage: embed-assets --folder <dir> --list <file> --output <file.cpp> --namespace <a::b> --name <name>";
  for (const char* required : {"--folder", "--list", "--output", "--namespace", "--name"}) {
    if (!values.contains(required)) {
      return std::unexpected(std::string{usage});
    }
  }
  // All five flags are present here, so another size means an unknown flag. argc counts the
  // program's name too, so complete pairs make it odd (11 for five flags) and an even count means
  // a flag without a value.
  if (argc % 2 == 0 || values.size() != 5) {
    return std::unexpected(std::string{usage});
  }
  Options options{values["--folder"], values["--list"], values["--output"], values["--namespace"], values["--name"]};
  if (!is_qualified_identifier(options.qualified_namespace) || !is_identifier(options.name)) {
    return std::unexpected("not a C++ name: " + options.qualified_namespace + " / " + options.name);
  }
  return options;
}

// Reads exactly the size reported beforehand, so a file that shrinks in between counts as
// unreadable. An empty file is valid and gives an empty string.
Result<std::string> read_file(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  std::ifstream in(path, std::ios::binary);
  if (error || !in) {
    return std::unexpected("cannot read " + path.string());
  }
  std::string bytes(size, '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) {
    return std::unexpected("cannot read " + path.string());
  }
  return bytes;
}

// A key is "/" + the relative path; anything that could step outside the folder or make two spellings
// of one key is refused rather than stored.
Result<std::string> key_of(std::string_view relative_path) {
  std::string key;
  std::size_t start = 0;
  // The <= gives a trailing "/" one more round, with start equal to the size, so "css/" is refused
  // for its empty last component; so is an empty path. For "css/app.css" the components end at 3
  // and 11, start becomes 12, and the key is "/css/app.css".
  while (start <= relative_path.size()) {
    const std::size_t end = std::min(relative_path.find('/', start), relative_path.size());
    const std::string_view component = relative_path.substr(start, end - start);
    if (component.empty() || component == "." || component == ".." || component.find('\\') != std::string_view::npos) {
      return std::unexpected("not a relative path with \"/\" between components: \"" + std::string{relative_path} + "\"");
    }
    key += '/';
    key += component;
    start = end + 1;
  }
  return key;
}

Result<std::vector<std::string>> read_list(const fs::path& list) {
  const auto text = read_file(list);
  if (!text) {
    return std::unexpected(text.error());
  }
  std::vector<std::string> paths;
  std::istringstream lines(*text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) {
      paths.push_back(line);
    }
  }
  return paths;
}

// The first file that fails ends the run, so a table never lacks a listed file.
Result<std::vector<StoredFile>> store_files(const Options& options) {
  const auto paths = read_list(options.list);
  if (!paths) {
    return std::unexpected(paths.error());
  }
  std::vector<StoredFile> files;
  for (const std::string& path : *paths) {
    auto key = key_of(path);
    if (!key) {
      return std::unexpected(key.error());
    }
    const auto bytes = read_file(options.folder / fs::path(path));
    if (!bytes) {
      return std::unexpected(bytes.error());
    }
    const std::span<const std::uint8_t> raw{reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()};
    auto stored = brotli_compress(raw);
    if (!stored) {
      return std::unexpected(stored.error() + " on " + path);
    }
    files.push_back(StoredFile{std::move(*key), std::move(*stored), bytes->size()});
  }
  // std::string orders its characters as unsigned bytes, which is the order lookups expect.
  std::ranges::sort(files, {}, &StoredFile::key);
  // Equal keys stand side by side only after the sort, so one pass over neighbours finds them.
  const auto twin = std::ranges::adjacent_find(files, {}, &StoredFile::key);
  if (twin != files.end()) {
    return std::unexpected("listed twice: " + twin->key);
  }
  return files;
}

// An output that cannot be read, such as one that does not exist yet, counts as different. The
// text goes to a neighbouring file first and takes the output's name by rename, so a failed write
// leaves the old output as it was.
Result<void> write_if_different(const fs::path& output, const std::string& text) {
  if (const auto existing = read_file(output); existing && *existing == text) {
    return {};
  }
  fs::path partial = output;
  partial += ".partial";
  {
    // This block closes the stream before the rename; the flush in it brings out write errors
    // while they can still be reported.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      return std::unexpected("cannot write " + partial.string());
    }
  }
  std::error_code error;
  fs::rename(partial, output, error);
  if (error) {
    return std::unexpected("cannot replace " + output.string() + ": " + error.message());
  }
  return {};
}

Result<void> run(int argc, char** argv) {
  const auto options = parse_options(argc, argv);
  if (!options) {
    return std::unexpected(options.error());
  }
  const auto files = store_files(*options);
  if (!files) {
    return std::unexpected(files.error());
  }
  return write_if_different(options->output, table_source(*files, options->qualified_namespace, options->name));
}

}  // namespace
}  // namespace embed_assets

int main(int argc, char** argv) {
  if (const auto done = embed_assets::run(argc, argv); !done) {
    std::fprintf(stderr, "embed-assets: %s\n", done.error().c_str());
    return 1;
  }
  return 0;
}
