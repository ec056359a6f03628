#pragma once
// Path splitting, file listing and the folder write test shared by the add-in's subsystems.
// Paths are Windows paths; splitting and wildcard matching are left to the platform so they
// behave exactly as the rest of Windows does. Failures show only in the results: nothing here
// logs or shows a message.
#include <cstddef>
#include <string>
#include <vector>

namespace vrp {

class NVFileAndFolderUtilities {
public:
    NVFileAndFolderUtilities() = default;
    virtual ~NVFileAndFolderUtilities() = default;

    // Base name and extension (dot included) of the path's last component. False for an empty
    // path or one whose parts exceed the platform's splitting limits; the outputs are then
    // left as they were.
    bool SplitFileName(const std::wstring& path, std::wstring& name, std::wstring& ext) const;

    // Drive followed by directory, trailing separator kept ("C:\Jobs\", "D:", "" for a bare
    // name). Same failure rule as SplitFileName.
    bool GetFolderOfPath(const std::wstring& path, std::wstring& folder) const;

    // Names in the folder that match pattern (folder and pattern are joined as they are: the
    // caller supplies the separator). Without extension a name is cut at its last dot, and a
    // name without a dot becomes empty. True when the listing ran to its end; false when
    // nothing matched, the folder is missing, or the listing broke off (what was found so far
    // stays in the list).
    bool FindFiles(const std::wstring& folder, const std::wstring& pattern, std::vector<std::wstring>& list,
                   bool withExtension) const;

    // True when a new file could be created in the folder; the probe file is deleted again.
    // A file that holds the probe's name is left alone, and another name is tried.
    bool CanWriteToFolder(const std::wstring& folder) const;
    // The longest name of that probe file ("test_23_59_59.tmp", "test_0123ABCD.tmp"), which must
    // fit beside the folder.
    static constexpr std::size_t kLongestProbeNameLength = 17;

    std::wstring BuildFilePath(const std::wstring& folder, const std::wstring& name, const std::wstring& ext) const;
    std::wstring NormalizeExtension(const std::wstring& ext) const;
    // An empty folder stays empty: a lone backslash would turn "no folder" into the drive root.
    std::wstring AddTrailingBackslash(const std::wstring& folder) const;
};

// A file (not a folder) exists at path; false for an empty path.
bool FileExists(const std::wstring& path);
// A folder (not a file) exists at path.
bool FolderExists(const std::wstring& path);
// A file or a folder exists at path.
bool PathExists(const std::wstring& path);

}  // namespace vrp
