#pragma once
// The two fixed sequences by which every screen reads lists from the
// application server and writes their changes back, and the command calls.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/ClientDataSet.h"
#include "host/ServerConnection.h"
#include "host/Services.h"
#include "protocol/Methods.h"

namespace pedweb::frame {

using host::RemoteArg;

// A call whose arguments do not fit its method's declaration (their count,
// or a delta where a text goes and the other way round), or a read into a
// data set whose fields were not made from the method's reply layout: a
// fault of the calling screen, found before anything is sent.
class CallOutOfDeclaration : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};
void checkCall(const protocol::Method& method, const std::vector<RemoteArg>& args);

// Busy indicator kinds.
inline constexpr int kBusyRead = 6;
inline constexpr int kBusyWrite = 1;

// A read: one busy indicator (kind 6, or none) around its calls, shown by
// the services the connection was opened through; each call checked and
// loaded into its data set in turn, which must have been made from the
// method's reply layout (ClientDataSet::addFields), and noted on the
// connection as the data set's last load. A failure hides the
// indicator and propagates: a data set whose load did not take place keeps
// its content; one loaded by an earlier call of the same read keeps the new.
class ServerRead {
  public:
    explicit ServerRead(host::TServerConnection& connection, bool showBusy = true);
    ServerRead(const ServerRead&) = delete;
    ServerRead& operator=(const ServerRead&) = delete;

    void load(const protocol::Method& method, const std::vector<RemoteArg>& args,
              data::ClientDataSet& target);

  private:
    host::TServerConnection& connection_;
    host::BusyScope busy_;
};

// A one-call read, under the read indicator.
void ReadList(host::TServerConnection& connection, const protocol::Method& method,
              const std::vector<RemoteArg>& args, data::ClientDataSet& target);

// The write protocol, run after every post and delete of an editable list:
// nothing when there is no pending change; otherwise the delta goes to the
// write method under busy kind 1, the reply is checked, the change log
// merged. A failure hides the indicator, cancels every pending change of the
// data set and propagates; the follow-up runs only on success. A change left
// unanswered (host::UnansweredCall) may be in the store or not: the data set
// is then read again by its last load, under the read indicator, and the
// error says whether the screen now shows the server's values.
void WriteChanges(host::TServerConnection& connection, data::ClientDataSet& dataSet,
                  const protocol::Method& writeMethod, const std::function<void()>& followUp = {});

// After a saved row's write: the row read again by its key (a read of one
// code) and what the server stamped and derived on it (the date of the last
// change, the footer) taken into the current record of `target` without a
// change. The save has happened whatever this read gives: a failure to read
// leaves the row as it was saved and tells nobody.
void RefreshSavedRow(host::TServerConnection& connection, const protocol::Method& method,
                     const std::vector<RemoteArg>& args, data::ClientDataSet& target);

// A command: invoke, check, ignore the value; busy kind 1 when asked. The
// counts the reply carries (methods that declare them) are returned.
host::ReplyCounts RunCommand(host::TServerConnection& connection, const protocol::Method& method,
                             const std::vector<RemoteArg>& args, bool showBusy);

}  // namespace pedweb::frame

namespace pedweb {
// The remote object's methods, as the screens name them in their calls.
namespace methods = protocol::methods;
}  // namespace pedweb
