// A client of a session manager speaking the NSM protocol (New Session
// Manager, RaySession, Agordejo) over OSC, when NSM_URL names one: announces
// itself, learns its client name and where its state lives from `open`, saves
// on `save`, and shows or hides its panel (optional-gui). The session quits it
// with SIGTERM. Everything runs on the main thread, from poll().
#pragma once

#include <lo/lo.h>

#include <functional>
#include <string>

class NsmClient {
public:
    struct Hooks {
        std::function<bool(std::string& why)> save;  // false: the save failed
        std::function<void(bool shown)> showPanel;   // null: no panel to offer
    };

    // Null-like (connected() false) without NSM_URL, with one that is no OSC
    // address (problem() says why), and once the session refused the announce
    // or was left.
    NsmClient(const char* url, const char* executable, Hooks hooks);
    ~NsmClient();
    NsmClient(const NsmClient&) = delete;
    NsmClient& operator=(const NsmClient&) = delete;

    bool connected() const { return server && address && !gone; }
    // Leaves a session manager that did not answer: what it sends later goes unheard.
    void leave() { gone = true; }
    // Handles the messages that have come, waiting at most `timeoutMs`.
    void poll(int timeoutMs);
    // What is wrong with NSM_URL, or empty.
    const std::string& problem() const { return urlProblem; }
    // After `open`: the session's client name and where the client keeps its
    // files: PREFIX.state, the engine's state, and PREFIX.panel, whether the
    // panel shows.
    bool opened() const { return !clientId.empty(); }
    const std::string& client() const { return clientId; }
    std::string statePath() const { return prefix + ".state"; }
    std::string panelPath() const { return prefix + ".panel"; }
    // Tells the session whether the panel shows (optional-gui).
    void panelShown(bool shown);

private:
    static int onOpen(const char*, const char*, lo_arg**, int, lo_message, void*);
    static int onSave(const char*, const char*, lo_arg**, int, lo_message, void*);
    template <bool shown> static int onShowPanel(const char*, const char*, lo_arg**, int, lo_message, void*);
    static int onError(const char*, const char*, lo_arg**, int, lo_message, void*);
    void reply(const char* path, const char* message);

    lo_server server = nullptr;
    lo_address address = nullptr;
    Hooks hooks;
    std::string clientId, prefix, urlProblem;
    bool gone = false;
};
