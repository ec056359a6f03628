/*
 * Reads one package into a PackageView, or stops at the first obstacle with its outcome and
 * message. The path overload opens the file and passes it to the source overload, where Read goes
 * from directory to manifest entry to parsed elements. Once the directory has been read, its
 * entries go into failed views too. ReferenceFilesOf is a separate step over the parsed elements
 * and gives an empty list for a view that failed.
 */
#include "sim/viewer/PackageReader.h"

#include "sim/viewer/PackageFile.h"

#include <cwchar>
#include <new>

namespace vrp::viewersim {
namespace {

// Far above any manifest (a few kilobytes for dozens of reference files); the viewer does not
// read a huge entry just because the archive calls it the manifest.
constexpr std::uint64_t kMaxManifestBytes = 4u << 20;

// The manifest of a failed view stays empty, so no caller sees half of one.
PackageView Failed(ViewerOutcome outcome, std::wstring message, std::vector<ZipEntry> entries = {}) {
    PackageView view;
    view.outcome = outcome;
    view.message = std::move(message);
    view.entries = std::move(entries);
    return view;
}

PackageView Read(const ByteSource& source) {
    constexpr wchar_t kDamaged[] = L"not a Verrano package or damaged: ";
    constexpr wchar_t kNoManifest[] = L"no readable Verrano manifest: ";
    ZipDirectory directory;
    std::wstring error;
    if (!directory.Read(source, error)) return Failed(ViewerOutcome::Damaged, kDamaged + error);

    const ZipEntry* manifest = directory.Find(kManifestName);
    if (!manifest)
        return Failed(ViewerOutcome::BadManifest, kNoManifest + std::wstring(L"the package has no ") + kManifestName,
                      directory.Entries());
    // Tested before ReadStored is called, so an entry over the limit is refused unread.
    if (manifest->size > kMaxManifestBytes)
        return Failed(ViewerOutcome::BadManifest,
                      kNoManifest + std::wstring(kManifestName) + L" is larger than 4 MiB", directory.Entries());
    std::string xml;
    if (!directory.ReadStored(source, *manifest, xml, error))
        return Failed(ViewerOutcome::Damaged, kDamaged + error, directory.Entries());

    PackageView view;
    if (!ParseManifest(xml, view.manifest, error))
        return Failed(ViewerOutcome::BadManifest, kNoManifest + std::wstring(kManifestName) + L", " + error,
                      directory.Entries());
    // front() is valid here: a successful parse yields at least one element, and the first is the
    // root.
    if (view.manifest.front().path != kManifestRoot)
        return Failed(ViewerOutcome::BadManifest,
                      kNoManifest + std::wstring(L"the root element is <") + view.manifest.front().path +
                          L">, not <" + kManifestRoot + L">",
                      directory.Entries());
    view.entries = directory.Entries();
    wchar_t summary[96];
    std::swprintf(summary, std::size(summary), L"opened: %zu entries, %zu manifest elements", view.entries.size(),
                  view.manifest.size());
    view.message = summary;
    return view;
}

// The pointer leads into element and lasts no longer than it does. Null means absent, which
// ReferenceFilesOf treats differently from an empty value.
const std::wstring* Attribute(const ManifestElement& element, const wchar_t* name) {
    for (const ManifestAttribute& attribute : element.attributes) {
        if (attribute.name == name) return &attribute.value;
    }
    return nullptr;
}

}  // namespace

std::vector<PackageReference> ReferenceFilesOf(const std::vector<ManifestElement>& manifest) {
    std::vector<PackageReference> references;
    for (const ManifestElement& element : manifest) {
        // The whole path must match, so a referenceFile anywhere else in the manifest is passed
        // over.
        if (element.path != std::wstring(kManifestRoot) + L"/referenceFiles/referenceFile") continue;
        const std::wstring* path = Attribute(element, L"path");
        const std::wstring* use = Attribute(element, L"use");
        const std::wstring* option = Attribute(element, L"option");
        // An entry without a path is still listed, with an empty one.
        PackageReference reference{path ? *path : std::wstring(), L"unknown"};
        // A word the viewer does not know is not overruled by the option.
        if (use) {
            // Any other word, even an empty one, leaves "unknown" in place.
            if (*use == L"reference only" || *use == L"embedded") reference.use = *use;
        } else if (option && !option->empty()) {
            // The text is compared, not a number: "0" is reference only, while "1" and "00" both
            // read as embedded.
            reference.use = *option == L"0" ? L"reference only" : L"embedded";
        }
        references.push_back(std::move(reference));
    }
    return references;
}

PackageView ReadPackage(const ByteSource& source) {
    try {
        // Other exceptions pass through to the caller.
        return Read(source);
    } catch (const std::bad_alloc&) {
        // Every size is checked against the file first, so only a package of gigabytes gets here.
        return Failed(ViewerOutcome::Damaged, L"the package is too large to read");
    }
}

PackageView ReadPackage(const std::wstring& path) {
    PackageFile file;
    std::wstring error;
    if (!file.Open(path, error)) return Failed(ViewerOutcome::CannotOpen, L"cannot open " + error);
    return ReadPackage(file);
}

}  // namespace vrp::viewersim
