#pragma once
// Several files replaced as one: after a crash, a kill or a full disk at any moment the next
// start finds every file as it was or every file as it became, never some of each.
//
// Each new file is written and synced beside its target under a temporary name. Then a journal,
// written atomically in the folder the commit belongs to, names each temporary and its target:
// once it is there the commit has happened. The temporaries are renamed over their targets and
// the journal removed. A start that finds a journal finishes its renames (a temporary already
// gone was renamed before); temporaries without a journal are a commit that never happened and
// go with the other stale temporaries.
//
// Journal (printable text, "\n" line ends, paths relative to its folder, '/' between folders):
//
//     hingeknight-commit 1
//     speedrun/splits.json.tmp.4711.3 speedrun/splits.json
//     settings.cfg.tmp.4711.4 settings.cfg
//     remove speedrun/full_run-pb.ghost
//     end 3

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace hk {

class FileCommit {
public:
    /// A commit whose journal is `journal`; every target lies in its folder or below it.
    explicit FileCommit(std::filesystem::path journal);
    /// Removes what was staged and never committed.
    ~FileCommit();
    FileCommit(const FileCommit&) = delete;
    FileCommit& operator=(const FileCommit&) = delete;

    /// Writes `contents` for `target` beside it, synced, creating its folder. False with
    /// `error` when it could not be written: nothing has changed.
    bool Stage(const std::filesystem::path& target, std::string_view contents, std::error_code& error);
    /// `target` goes with the commit (nothing when it is not there).
    void Remove(const std::filesystem::path& target);
    /// Writes the journal, then puts every staged file in place and removes the journal. False
    /// with `error` when the journal could not be written (nothing changed), or when a rename
    /// failed after it (the next start finishes the commit).
    bool Commit(std::error_code& error);

    const std::filesystem::path& journal() const { return _journal; }
    size_t staged() const { return _entries.size(); }
    /// The journal was written: whatever Commit returned, the commit has happened.
    bool committed() const { return _committed; }

    /// The journal's name in a folder.
    static constexpr std::string_view kJournalName = "saves.journal";

private:
    std::filesystem::path _journal;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> _entries;  // staged (empty: removed), target
    bool _committed = false;
};

/// What a start found of an earlier commit.
enum class CommitRecovery { None, Finished, Damaged, Failed };

/// Finishes the commit of `journal` if a crash interrupted it, then removes the stale
/// temporaries in its folder and the folders its entries name. A damaged journal is moved aside
/// (`.corrupt`) and its commit left undone. `note` says what happened, for the log.
CommitRecovery RecoverCommit(const std::filesystem::path& journal, std::string& note);

}  // namespace hk
