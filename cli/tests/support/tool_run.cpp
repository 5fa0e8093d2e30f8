/*
 * Runs the binary named by LIRN_CLI_BINARY as a child process inside a given folder and returns
 * its exit status and captured output. The child gets stdin from /dev/null, and its stdout and
 * stderr go to files next to the folder. After the child ends, those files are read back into a
 * ToolRun and deleted. ScratchFolder makes a unique temporary folder with mkdtemp and writes and
 * reads fixture files relative to it. On destruction it gives owner permissions back to every
 * entry before removing the whole tree.
 */
#include "support/tool_run.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace lirn::cli::testing {
namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty string, not an
// exception.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ToolRun run_lirn(const fs::path& folder, const std::vector<std::string>& arguments,
                 const fs::path& out_file) {
  // An empty out_file means stdout is captured in a temporary file. A given path is opened without
  // O_CREAT or O_TRUNC, so it must already exist, as /dev/full does.
  const bool capture_out = out_file.empty();
  // For example, folder /tmp/lirn-cli-ab12cd gives /tmp/lirn-cli-ab12cd/../lirn-cli-ab12cd.out.
  // The capture files stay outside the tool's working folder.
  const fs::path out_path =
      capture_out ? folder / ".." / (folder.filename().string() + ".out") : out_file;
  const fs::path err_path = folder / ".." / (folder.filename().string() + ".err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // An empty stdin makes any read by the tool see end of file at once instead of blocking.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(),
                                   capture_out ? O_WRONLY | O_CREAT | O_TRUNC : O_WRONLY, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // The child changes into folder before exec, so relative arguments and the paths in its messages
  // resolve against folder.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

  // posix_spawn uses argv[0] as the executable path and does not search PATH.
  std::vector<std::string> argv_text{LIRN_CLI_BINARY};
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers point into argv_text's strings, so argv_text must stay unchanged until the
  // spawn is done.
  for (auto& text : argv_text) argv.push_back(text.data());
  argv.push_back(nullptr);

  ToolRun run;
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start " + argv_text[0]);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  // A normal exit keeps its code. Death by a signal maps to 128 plus the signal number, as shells
  // do, so SIGABRT (6) gives 134.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.err = slurp(err_path);
  // Only a capture file created here is read and removed. A caller's out_file is left in place.
  if (capture_out) {
    run.out = slurp(out_path);
    fs::remove(out_path);
  }
  fs::remove(err_path);
  return run;
}

// mkdtemp replaces XXXXXX in place and creates the folder. pattern.data() is a writable buffer,
// which mkdtemp requires.
ScratchFolder::ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "lirn-cli-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  // Restore permissions a test may have taken away so removal succeeds.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    // Symlinks are skipped so that the permissions of whatever a link points to are never changed.
    if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  // The error_code overload keeps the destructor from throwing. A failed removal is ignored.
  fs::remove_all(path_, ec);
}

void ScratchFolder::write(std::initializer_list<std::pair<std::string, std::string>> files) const {
  for (const auto& [relative, content] : files) {
    const fs::path target = path_ / relative;
    fs::create_directories(target.parent_path());
    // The temporary stream truncates any existing file, writes, and closes at the end of the
    // statement.
    std::ofstream(target, std::ios::binary) << content;
  }
}

std::string ScratchFolder::read(const std::string& relative) const { return slurp(path_ / relative); }

}  // namespace lirn::cli::testing
