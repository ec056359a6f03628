#pragma once
// The CAM stand-in's journal entry of a publish call, read off the arguments the bridge builds
// from the publish options: a test names the options it expects, never their places among the
// arguments, so an option added to the call changes no test that does not look at it.
#include "bridge/PublishCallArguments.h"
#include "com/Strings.h"
#include "sim/Journal.h"

#include <string>

namespace vrp::test {

namespace detail {
// The path and the three options, as the stand-in writes them (a VARIANT_BOOL as its number).
inline std::vector<std::wstring> PublishArgumentTexts(const std::wstring& path, const PublishOptions& options) {
    UniqueBstr bstr = MakeBstr(path);
    const PublishCallArguments arguments(bstr.get(), options);
    PublishAnswer answer;
    VARIANT none;
    ::VariantInit(&none);
    const std::array<VARIANT, 7> by_name = arguments.PublishVerranoFileRefArguments(none, answer);
    std::vector<std::wstring> texts{path};
    for (size_t i = 1; i < 4; ++i) texts.push_back(std::to_wstring(V_BOOL(&by_name[i])));
    return texts;
}
}  // namespace detail

// PublishVerranoFileRef, files as the stand-in describes them ("[ref1, ref2]", "VT_EMPTY").
inline JournalEntry PublishVerranoFileRefEntry(const std::wstring& path, const PublishOptions& options,
                                               const std::wstring& files) {
    std::vector<std::wstring> texts = detail::PublishArgumentTexts(path, options);
    texts.push_back(files);
    return {L"PublishVerranoFileRef", std::move(texts)};
}

inline JournalEntry CamPublishVerranoFileEntry(const std::wstring& path, const PublishOptions& options) {
    return {L"CamPublishVerranoFile", detail::PublishArgumentTexts(path, options)};
}

}  // namespace vrp::test
