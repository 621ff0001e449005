// The two records of the document list merge: one document of a list reply
// and one article that the list holds in the database.
#pragma once

#include <cstdint>
#include <string>

// How a document of a reply stands to the list being merged.
enum MergeState : int32_t {
    kUnchangedMember = 0,
    kChangedMember = 1,
    kNotAMember = 2,
};

// Texts are UTF-8 from WideToAnsi, so no apostrophe is left in them.
struct DocumentRecord {
    int32_t id = 0;
    int32_t publishingId = 0;  // read, stored by no merge
    int32_t issueId = 0;       // read, stored by no merge
    std::string title;
    std::string subtitle;
    std::string description;
    std::string pubDate;
    std::string thumbUrl;
    int32_t order = 0;  // position in the reply; the news keeps none
    int32_t rubricId = 0;
    std::string timeStamp;
    int32_t mergeState = kUnchangedMember;
};

struct MemberState {
    int32_t id = 0;
    std::string timeSt;  // empty when NULL
    int32_t needUpdate = 0;
};
