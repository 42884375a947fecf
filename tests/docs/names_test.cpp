// Every name that the README and docs/design.md quote in backticks is still in the tree, so that
// a document cannot keep naming a file, a function or a constant that a change renamed or
// removed. What counts as a name, read from each code span (`...`) outside code blocks (fenced
// ones, and lines indented by four spaces or more after a blank line: commands and sessions):
//  - A span with a blank in it is a command, a session, an input or a sentence: not a name.
//  - A benchmark (BM_...): its name before the first `/`, as an identifier below.
//  - A path: letters, digits and `_ . + -` in parts joined by `/`, with a `/` in it or ending in
//    an extension (a dot then letters or digits), not starting with a digit (a number). With a `/`
//    it must exist, as a file or a folder, from the root or from simulation/ (the layout's rooms
//    are named from there); a bare file name must be a file somewhere in the tree, or be named in
//    a CMake file (a file the build writes, such as coincidenze.js). Not the tree's, so not
//    checked: an absolute path (the system's), one under a build folder (build/, build-web/ ...),
//    one whose first part is in capitals (DIR/bin, a placeholder).
//  - An identifier: a C++ name, perhaps qualified (a::b) and perhaps called (name()): each part
//    must be a whole word of some file under simulation/, console/, web/, tests/ or bench/, or of
//    the CMake files (CMakeLists.txt, cmake/*.cmake, CMakePresets.json). This file is left out,
//    so that its made-up names stay missing.
//  - Anything else is not a name in the tree: a number, an option, a package (node-acorn), an
//    address, a text the program prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace coincidenze {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool is_word_character(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// What the names are looked for in.
struct Tree {
  fs::path root;
  std::set<std::string> words;       // of the sources and the CMake files
  std::set<std::string> file_names;  // of every file outside .git and the build folders
  std::string cmake_text;            // the CMake files, one after another
};

void add_words(const std::string& text, std::set<std::string>& words) {
  for (std::size_t at = 0; at < text.size();) {
    if (!is_word_character(text[at])) {
      ++at;
      continue;
    }
    const std::size_t start = at;
    while (at < text.size() && is_word_character(text[at])) {
      ++at;
    }
    words.insert(text.substr(start, at - start));
  }
}

bool is_build_folder(const std::string& part) { return part.rfind("build", 0) == 0; }

Tree read_tree(const fs::path& root) {
  Tree tree{root, {}, {}, {}};
  const std::set<std::string> source_extensions = {".h",  ".cpp",  ".js",   ".cmake", ".txt",
                                                   ".sh", ".json", ".html", ".css",   ".supp"};
  const std::set<std::string> source_folders = {"simulation", "console", "web", "tests", "bench"};
  const fs::path this_file = fs::path("tests") / "docs" / "names_test.cpp";
  for (auto entry = fs::recursive_directory_iterator(root);
       entry != fs::recursive_directory_iterator(); ++entry) {
    const fs::path relative = entry->path().lexically_relative(root);
    const std::string top = relative.begin()->string();
    if (entry->is_directory() &&
        (top == ".git" || is_build_folder(top) || entry->path().filename() == "node_modules")) {
      entry.disable_recursion_pending();
      continue;
    }
    if (!entry->is_regular_file()) {
      continue;
    }
    tree.file_names.insert(entry->path().filename().string());
    const std::string name = entry->path().filename().string();
    const bool cmake = name == "CMakeLists.txt" || name == "CMakePresets.json" ||
                       entry->path().extension() == ".cmake";
    const bool source = source_folders.count(top) != 0 && relative != this_file &&
                        source_extensions.count(entry->path().extension().string()) != 0;
    if (cmake || source) {
      const std::string text = read_file(entry->path());
      add_words(text, tree.words);
      if (cmake) {
        tree.cmake_text += text;
      }
    }
  }
  return tree;
}

// The text of the code spans outside code blocks, in order.
std::vector<std::string> code_spans(const std::string& markdown) {
  std::istringstream lines(markdown);
  std::string prose;
  bool fenced = false;
  bool indented = false;
  bool after_blank = true;
  for (std::string line; std::getline(lines, line);) {
    const bool blank = line.find_first_not_of(" \t\r") == std::string::npos;
    if (line.rfind("```", 0) == 0) {
      fenced = !fenced;
      prose += '\n';
      continue;
    }
    indented = !blank && (line.rfind("    ", 0) == 0 || line.rfind('\t', 0) == 0) &&
               (after_blank || indented);
    prose += fenced || indented ? std::string() : line;
    prose += '\n';
    after_blank = blank;
  }
  std::vector<std::string> spans;
  static const std::regex kSpan("`([^`]+)`");
  for (auto match = std::sregex_iterator(prose.begin(), prose.end(), kSpan);
       match != std::sregex_iterator(); ++match) {
    spans.push_back((*match)[1].str());
  }
  return spans;
}

bool identifier_found(const std::string& name, const Tree& tree) {
  std::string parts = name;
  if (parts.size() > 2 && parts.compare(parts.size() - 2, 2, "()") == 0) {
    parts.resize(parts.size() - 2);
  }
  for (std::size_t start = 0;;) {
    const std::size_t end = parts.find("::", start);
    if (tree.words.count(parts.substr(start, end - start)) == 0) {
      return false;
    }
    if (end == std::string::npos) {
      return true;
    }
    start = end + 2;
  }
}

bool path_found(const std::string& path, const Tree& tree) {
  if (path.find('/') == std::string::npos) {
    return tree.file_names.count(path) != 0 || tree.cmake_text.find(path) != std::string::npos;
  }
  const fs::path relative = path.back() == '/' ? path.substr(0, path.size() - 1) : path;
  return fs::exists(tree.root / relative) || fs::exists(tree.root / "simulation" / relative);
}

// Whether a path names something outside the tree: the system's, the build's or a placeholder.
bool outside_the_tree(const std::string& path) {
  const std::string first = path.substr(0, path.find('/'));
  const bool capitals =
      path.find('/') != std::string::npos && !first.empty() &&
      std::all_of(first.begin(), first.end(), [](char c) { return std::isupper(c) != 0; });
  return path.front() == '/' || is_build_folder(first) || capitals;
}

// The names in the markdown's code spans that the tree does not hold, each once, in order.
std::vector<std::string> missing_names(const std::string& markdown, const Tree& tree) {
  static const std::regex kIdentifier(
      R"([A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)*(\(\))?)");
  static const std::regex kPath(R"([A-Za-z0-9_.+-]+(/[A-Za-z0-9_.+-]+)*/?)");
  static const std::regex kFileName(R"([^0-9].*\.[A-Za-z0-9]+)");
  std::vector<std::string> missing;
  for (std::string span : code_spans(markdown)) {
    if (span.find_first_of(" \t\n") != std::string::npos) {
      continue;
    }
    if (span.rfind("BM_", 0) == 0) {
      span = span.substr(0, span.find('/'));
    }
    if (span.rfind("./", 0) == 0) {
      span = span.substr(2);
    }
    bool found = true;
    if (std::regex_match(span, kIdentifier)) {
      found = identifier_found(span, tree);
    } else if (!span.empty() && (span.front() == '/' || std::regex_match(span, kPath)) &&
               (span.find('/') != std::string::npos || std::regex_match(span, kFileName))) {
      found = outside_the_tree(span) || path_found(span, tree);
    }
    if (!found && std::find(missing.begin(), missing.end(), span) == missing.end()) {
      missing.push_back(span);
    }
  }
  return missing;
}

const Tree& source_tree() {
  static const Tree tree = read_tree(COINCIDENZE_SOURCE_DIR);
  return tree;
}

std::string listed(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) {
    list += "\n  " + name;
  }
  return list;
}

TEST(DocumentNames, ReadmeAndDesignNameOnlyWhatTheTreeHolds) {
  for (const char* document : {"README.md", "docs/design.md"}) {
    const fs::path file = fs::path(COINCIDENZE_SOURCE_DIR) / document;
    ASSERT_TRUE(fs::exists(file)) << document;
    const std::vector<std::string> missing = missing_names(read_file(file), source_tree());
    EXPECT_TRUE(missing.empty()) << document
                                 << " names what the tree does not hold:" << listed(missing);
  }
}

// The rule above on made-up names and on what is not a name: each text's missing names.
TEST(DocumentNames, FindsMadeUpNamesAndSkipsWhatIsNoName) {
  const struct {
    const char* markdown;
    std::vector<std::string> missing;
  } cases[] = {
      {"`count_hits`, `EnginePath::trial_lanes`, `lanes_targets()` and `kPassesPerPrefix`.", {}},
      {"`count_hitz_nowhere` beside `count_hits`", {"count_hitz_nowhere"}},
      {"`count_hit`: a part of a word is not the word", {"count_hit"}},
      {"`EnginePath::no_such_path` and `NoSuchType::trial_lanes`",
       {"EnginePath::no_such_path", "NoSuchType::trial_lanes"}},
      {"`simulation/engine/hit_engine.h`, `engine/path_table.h`, `core/lane_ops/`, `.ci/run`", {}},
      {"`simulation/engine/no_such_file.h` and `tests/no_such_folder/`",
       {"simulation/engine/no_such_file.h", "tests/no_such_folder/"}},
      {"`draw_blocks.h`, `coincidenze.js` (built), `no_such_file.cpp`", {"no_such_file.cpp"}},
      {"`BM_EngineOn/AVX2/20/2` and `BM_NoSuchBench/<row>`", {"BM_NoSuchBench"}},
      {"`1 2147483647 2147483647 1000`, `0x`, `010`, `0.507297`, `--huge_k`, `node-acorn`, "
       "`libc6:arm64`, `/usr/no/such`, `build/no_such_file`, `DIR/bin`, `Sto calcolando`",
       {}},
      {"```\n`made_up_in_a_fence`\n```\n\n    `made_up_in_a_command`\nthen `made_up_after`\n",
       {"made_up_after"}},
      {"a span across\nlines: `made_up\nover two lines` is not a name", {}},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(missing_names(each.markdown, source_tree()), each.missing) << each.markdown;
  }
}

}  // namespace
}  // namespace coincidenze
