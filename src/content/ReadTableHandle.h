// Fetches one CSV table from a URL into the persistent data folder's "config" folder as "tmp_" + its file
// name and parses it; the start-up reads the server's content list this way. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include "config/CsvTable.h"
#include "engine/core/Routine.h"

#include <memory>
#include <string>

namespace bingo {

class ReadTableHandle {
public:
    // The one instance.
    static ReadTableHandle Instance;

    // The last table parsed (never null; empty at first).
    CsvTablePtr table = std::make_shared<const CsvTable>();

    // Fetches url (its last "/"-part F), stores the bytes as persistent data folder + "/config/tmp_" + F
    // through a temporary file and sets table to its rows, parsed afresh even when the same name was read
    // before in this run. A failed request, a file name that could leave the folder or a failed write is
    // logged and leaves table unchanged. Run it on a component or await it inside a routine.
    engine::Routine DownLoadTableAndRead(std::string url);
    // Fetches url only as a gate (the bytes are not used); on success sets table to the rows of the table
    // already stored as "/config/" + F (through the CSV cache) and logs its size.
    engine::Routine ReadLocalTable(std::string url);

    // The part of url after its last "/" (all of it when there is none).
    static std::string LastPart(const std::string& url);

    static void ResetStatics();
};
ENGINE_RESET_HOOK(ReadTableHandle);

inline ReadTableHandle ReadTableHandle::Instance;

}  // namespace bingo
