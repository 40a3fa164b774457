/*
 * Connects to a session manager over OSC through liblo. The constructor checks NSM_URL's form,
 * opens a server using the same protocol, registers the handlers and sends the announce. Every
 * message afterwards is sent from that server, so answers come back to the port that poll() reads.
 * Handlers run only inside poll() and find the NsmClient through liblo's user-data pointer: open
 * fills prefix and clientId, save runs the hook and replies or sends /error, and a refused
 * announce calls leave().
 */
#include "standalone/nsm_client.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tarnwell_identity.h"

namespace {

// The protocol version sent in the announce.
constexpr int kApiMajor = 1;
constexpr int kApiMinor = 2;

// Given to the server so that liblo prints nothing; a failure shows as a null server or as no
// answer.
void ignoreLoError(int, const char*, const char*) { }

// A string argument. OSC aligns arguments to 4 bytes, less than lo_arg's union
// asks, so it is read through a byte pointer rather than the union's member.
const char* text(lo_arg* argument)
{
    return reinterpret_cast<const char*>(argument);
}

// osc.udp://HOST:PORT/ or osc.tcp://...: liblo says nothing useful of others.
bool oscAddress(const char* url)
{
    // liblo returns the host and port as allocated copies, either of which may be null; both are
    // freed below.
    const int protocol = lo_url_get_protocol_id(url);
    char* host = lo_url_get_hostname(url);
    char* port = lo_url_get_port(url);
    const bool whole = (protocol == LO_UDP || protocol == LO_TCP) && host && host[0] && port && port[0];
    std::free(host);
    std::free(port);
    return whole;
}

}  // namespace

NsmClient::NsmClient(const char* url, const char* executable, Hooks h) : hooks(std::move(h))
{
    if (!url || !url[0])
        return;
    if (!oscAddress(url)) {
        urlProblem = "NSM_URL '" + std::string(url) +
                     "' is no session manager's address (osc.udp://HOST:PORT/): running without a session";
        return;
    }
    address = lo_address_new_from_url(url);
    // The server speaks the address's protocol, so a manager on TCP is answered over TCP.
    server = lo_server_new_with_proto(nullptr, address ? lo_address_get_protocol(address) : LO_UDP, ignoreLoError);
    if (!address || !server)
        return;
    // liblo calls a handler only when the message's types match exactly; open carries three
    // strings, and its second string is not kept.
    lo_server_add_method(server, "/nsm/client/open", "sss", onOpen, this);
    lo_server_add_method(server, "/nsm/client/save", "", onSave, this);
    lo_server_add_method(server, "/nsm/client/show_optional_gui", "", onShowPanel<true>, this);
    lo_server_add_method(server, "/nsm/client/hide_optional_gui", "", onShowPanel<false>, this);
    lo_server_add_method(server, "/error", "sis", onError, this);
    // The panel is offered to the session only when there is a hook to show it.
    const char* capabilities = hooks.showPanel ? ":optional-gui:" : "";
    lo_send_from(address, server, LO_TT_IMMEDIATE, "/nsm/server/announce", "sssiii", TARNWELL_NAME, capabilities,
                 executable, kApiMajor, kApiMinor, static_cast<int>(getpid()));
}

NsmClient::~NsmClient()
{
    if (server)
        lo_server_free(server);
    if (address)
        lo_address_free(address);
}

void NsmClient::poll(int timeoutMs)
{
    // Without a session the call still waits, so the caller's loop keeps its pace.
    if (!connected()) {
        if (timeoutMs > 0)
            usleep(static_cast<useconds_t>(timeoutMs) * 1000);
        return;
    }
    // The first receive waits up to timeoutMs and the later ones do not wait, so everything
    // already queued is handled in one call.
    for (int wait = timeoutMs; lo_server_recv_noblock(server, wait) > 0; wait = 0) {
    }
}

void NsmClient::panelShown(bool shown)
{
    // The session hears of the panel only if optional-gui was announced.
    if (connected() && hooks.showPanel)
        lo_send_from(address, server, LO_TT_IMMEDIATE, shown ? "/nsm/client/gui_is_shown" : "/nsm/client/gui_is_hidden",
                     "");
}

void NsmClient::reply(const char* path, const char* message)
{
    lo_send_from(address, server, LO_TT_IMMEDIATE, "/reply", "ss", path, message);
}

int NsmClient::onOpen(const char*, const char*, lo_arg** argv, int, lo_message, void* data)
{
    auto& self = *static_cast<NsmClient*>(data);
    // The path is the session's prefix for this client's files; the state is one file.
    self.prefix = text(argv[0]);
    self.clientId = text(argv[2]);
    self.reply("/nsm/client/open", "opened");
    return 0;
}

int NsmClient::onSave(const char*, const char*, lo_arg**, int, lo_message, void* data)
{
    auto& self = *static_cast<NsmClient*>(data);
    std::string why;
    if (self.hooks.save(why)) {
        self.reply("/nsm/client/save", "saved");
    } else {
        // A failed save goes back as /error with code -1 and the hook's reason.
        lo_send_from(self.address, self.server, LO_TT_IMMEDIATE, "/error", "sis", "/nsm/client/save", -1, why.c_str());
    }
    return 0;
}

template <bool shown> int NsmClient::onShowPanel(const char*, const char*, lo_arg**, int, lo_message, void* data)
{
    auto& self = *static_cast<NsmClient*>(data);
    if (self.hooks.showPanel)
        self.hooks.showPanel(shown);
    return 0;
}

// The session refused a message: said once; refused the announce, the program
// goes on on its own.
int NsmClient::onError(const char*, const char*, lo_arg** argv, int, lo_message, void* data)
{
    std::fprintf(stderr, TARNWELL_PROGRAM ": the session manager refused %s: %s\n", text(argv[0]), text(argv[2]));
    // Only a refused announce leaves the session; other refusals are printed and the session goes
    // on.
    if (std::strcmp(text(argv[0]), "/nsm/server/announce") == 0)
        static_cast<NsmClient*>(data)->leave();
    return 0;
}
