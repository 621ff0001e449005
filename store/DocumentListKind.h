// What distinguishes the four document lists (news, rubric, theme, issue) in
// the one merge engine that they share: their reply paths, statements,
// reports and failure rules.
#pragma once

#include "store/DocumentRecord.h"

#include <cstdint>
#include <string>

class SqliteDb;
class XmlNodeHandle;

// The path a document takes into a list that does not hold it yet.
enum class JoinPath {
    kKnownUnchanged,  // an article of another list, same TimeStamp
    kKnownChanged,    // an article of another list, new TimeStamp
    kNew,             // no article row yet (or one with negative Links)
};

struct DocumentListKind {
    // Names the importer in the report of a reply error.
    const wchar_t* importerName;
    // The service request whose reply it merges.
    const wchar_t* request;
    // The list element below Body.
    const wchar_t* listElement;
    // Reported when the merge fails; nullptr: the failure is only traced.
    const wchar_t* failureReport;
    // Every exception fails the merge; otherwise only SQLite's, and others
    // go on to the caller once the transaction is rolled back.
    bool catchesEveryException;
    // The documents are read inside the failure handling (the news) rather
    // than before it, where an exception goes to the caller.
    bool readsDocumentsInsideHandler;

    // The current members: columns BASEID, TIMEST, UPD.
    std::string (*membersQuery)(int32_t listId);
    std::string (*statPageUpdate)(int32_t statPage, int32_t listId);
    // For a member whose TimeStamp is unchanged; nullptr: nothing to write.
    std::string (*unchangedMember)(const DocumentRecord& document, int32_t listId);
    // The membership row of a changed member.
    std::string (*changedMember)(const DocumentRecord& document, int32_t listId);
    // The new membership row of a document that joins the list.
    std::string (*joiningMember)(const DocumentRecord& document, int32_t listId, JoinPath path);
    // Deletes the membership rows of the members in idList (decimal ids
    // separated by commas) that left the list.
    std::string (*leftMembersDelete)(int32_t listId, const std::string& idList);
    // Makes sure the list has its row before anything is merged; false when
    // the row is missing and cannot be made: the merge then changes nothing
    // (members without a list row would hold links that no catalogue merge
    // ever sweeps). nullptr: every list has its row.
    bool (*prepareListRow)(SqliteDb& db, const XmlNodeHandle& reply, int32_t listId);
};
