/*
 * Camera callbacks and lock operations become entries in a shared CallScript, so a test can
 * compare their order across handlers. Recorder supplies the noting for a given handler interface,
 * and the recorders built on it override its callbacks. What a callback carries beyond its name
 * goes mostly into public fields, which a test reads beside the script. ConfigurationListener
 * holds no script and leaves the reaction to its subclass. The script is held by reference and
 * must outlive the recorders, since Recorder writes to it even from its destructor.
 */
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <kovra/InstantCamera.h>
#include <kovra/IntegerParameter.h>

#include "support/CallScript.h"
#include "support/RecursiveLock.h"

// Handlers that note each call under the name of its operation, so that a script can also say what they do.

namespace Kovra::Test {

// Deriving from the template argument lets one noting mechanism serve different handler
// interfaces. Handler needs a default constructor and a virtual destructor, which the override
// below relies on.
template <class Handler>
class Recorder : public Handler {
public:
    /// \p prefix tells this handler's calls from another's.
    explicit Recorder(CallScript& script, std::string prefix = "") : m_script(script), m_prefix(std::move(prefix)) {}
    // Shows in the script when an owner deletes the handler. The members of the derived recorder
    // are already gone by then, so this can note no more than a fixed name.
    ~Recorder() override { Note("Deleted"); }

protected:
    // The prefix is joined without a separator and has to bring its own: "a." and "OnOpen" give
    // "a.OnOpen".
    void Note(const std::string& call) { m_script.Note(m_prefix + call); }

private:
    CallScript& m_script;
    const std::string m_prefix;
};

/// Passes each configuration event but OnGrabError to one function, by its name.
struct ConfigurationListener : CConfigurationEventHandler {
    // The name is a string literal, so a subclass may keep the pointer. The camera comes along so
    // that the subclass can act on it from within the event.
    virtual void Hear(CInstantCamera& camera, const char* event) = 0;

    void OnAttach(CInstantCamera& camera) override { Hear(camera, "OnAttach"); }
    void OnAttached(CInstantCamera& camera) override { Hear(camera, "OnAttached"); }
    void OnDetach(CInstantCamera& camera) override { Hear(camera, "OnDetach"); }
    void OnDetached(CInstantCamera& camera) override { Hear(camera, "OnDetached"); }
    void OnDestroy(CInstantCamera& camera) override { Hear(camera, "OnDestroy"); }
    void OnDestroyed(CInstantCamera& camera) override { Hear(camera, "OnDestroyed"); }
    void OnOpen(CInstantCamera& camera) override { Hear(camera, "OnOpen"); }
    void OnOpened(CInstantCamera& camera) override { Hear(camera, "OnOpened"); }
    void OnClose(CInstantCamera& camera) override { Hear(camera, "OnClose"); }
    void OnClosed(CInstantCamera& camera) override { Hear(camera, "OnClosed"); }
    void OnGrabStart(CInstantCamera& camera) override { Hear(camera, "OnGrabStart"); }
    void OnGrabStarted(CInstantCamera& camera) override { Hear(camera, "OnGrabStarted"); }
    void OnGrabStop(CInstantCamera& camera) override { Hear(camera, "OnGrabStop"); }
    void OnGrabStopped(CInstantCamera& camera) override { Hear(camera, "OnGrabStopped"); }
    void OnCameraDeviceRemoved(CInstantCamera& camera) override { Hear(camera, "OnCameraDeviceRemoved"); }
    void OnConfigurationRegistered(CInstantCamera& camera) override { Hear(camera, "OnConfigurationRegistered"); }
    void OnConfigurationDeregistered(CInstantCamera& camera) override { Hear(camera, "OnConfigurationDeregistered"); }
};

// The overrides differ only in the name they note, except OnGrabError, which also keeps its
// message.
struct ConfigurationRecorder : Recorder<CConfigurationEventHandler> {
    using Recorder::Recorder;

    void OnAttach(CInstantCamera&) override { Note("OnAttach"); }
    void OnAttached(CInstantCamera&) override { Note("OnAttached"); }
    void OnDetach(CInstantCamera&) override { Note("OnDetach"); }
    void OnDetached(CInstantCamera&) override { Note("OnDetached"); }
    void OnDestroy(CInstantCamera&) override { Note("OnDestroy"); }
    void OnDestroyed(CInstantCamera&) override { Note("OnDestroyed"); }
    void OnOpen(CInstantCamera&) override { Note("OnOpen"); }
    void OnOpened(CInstantCamera&) override { Note("OnOpened"); }
    void OnClose(CInstantCamera&) override { Note("OnClose"); }
    void OnClosed(CInstantCamera&) override { Note("OnClosed"); }
    void OnGrabStart(CInstantCamera&) override { Note("OnGrabStart"); }
    void OnGrabStarted(CInstantCamera&) override { Note("OnGrabStarted"); }
    void OnGrabStop(CInstantCamera&) override { Note("OnGrabStop"); }
    void OnGrabStopped(CInstantCamera&) override { Note("OnGrabStopped"); }
    void OnCameraDeviceRemoved(CInstantCamera&) override { Note("OnCameraDeviceRemoved"); }
    void OnConfigurationRegistered(CInstantCamera&) override { Note("OnConfigurationRegistered"); }
    void OnConfigurationDeregistered(CInstantCamera&) override { Note("OnConfigurationDeregistered"); }
    void OnGrabError(CInstantCamera&, const char* message) override {
        // Stored before the note, so the message is in place even if the note throws or wakes a
        // thread that waits for it. The message must not be null, as it is assigned to a
        // std::string.
        grabError = message;
        Note("OnGrabError");
    }

    // The latest message only; a further error overwrites it.
    std::string grabError;
};

struct ImageRecorder : Recorder<CImageEventHandler> {
    using Recorder::Recorder;

    // The count is part of the entry: 24 skipped images read "OnImagesSkipped:24", so a search for
    // the exact entry has to know the number.
    void OnImagesSkipped(CInstantCamera&, size_t count) override { Note("OnImagesSkipped:" + std::to_string(count)); }
    void OnImageGrabbed(CInstantCamera&, const CGrabResultPtr& result) override {
        // Dereferences the result, so this handler needs a valid one. The ID is kept before the
        // note, as in OnGrabError.
        blockIds.push_back(result->GetBlockID());
        Note("OnImageGrabbed");
    }
    void OnImageEventHandlerRegistered(CInstantCamera&) override { Note("OnImageEventHandlerRegistered"); }
    void OnImageEventHandlerDeregistered(CInstantCamera&) override { Note("OnImageEventHandlerDeregistered"); }

    // In the order of delivery. The vector has no lock of its own, so read it when no handler call
    // can be running.
    std::vector<uint64_t> blockIds;
};

struct CameraEventRecorder : Recorder<CCameraEventHandler> {
    using Recorder::Recorder;

    void OnCameraEvent(CInstantCamera&, intptr_t id, GenApi::INode* node) override {
        // The value is read during the call, so later changes of the node do not alter the entry.
        // The node has to be usable as an integer.
        heard.push_back(std::to_string(id) + "=" + std::to_string(CIntegerParameter(node).GetValue()));
        Note("OnCameraEvent");
    }
    void OnCameraEventHandlerRegistered(CInstantCamera&, const gcstring& node, intptr_t id) override {
        // Here the note comes first, so a note that throws leaves no entry in heard.
        Note("OnCameraEventHandlerRegistered");
        heard.push_back("+" + std::string(node.c_str()) + std::to_string(id));
    }
    void OnCameraEventHandlerDeregistered(CInstantCamera&, const gcstring& node, intptr_t id) override {
        Note("OnCameraEventHandlerDeregistered");
        heard.push_back("-" + std::string(node.c_str()) + std::to_string(id));
    }

    /// "+Node7" for a registration with the ID 7, "7=1" for an event with the value 1, "-Node7" for the end.
    std::vector<std::string> heard;
};

/// Notes "lock.Lock" before it waits, and "lock.Unlock" after it has let go.
class LockRecorder final : public RecursiveLock {
public:
    explicit LockRecorder(CallScript& script) : m_script(script) {}

    void Lock() override {
        // Noted outside the lock, so the entry shows an attempt, even one that is still blocked.
        m_script.Note("lock.Lock");
        RecursiveLock::Lock();
    }
    void Unlock() override {
        RecursiveLock::Unlock();
        // Nested calls are noted one by one, so a single entry tells that one level has ended, not
        // that the lock is free.
        m_script.Note("lock.Unlock");
    }

private:
    CallScript& m_script;
};

}  // namespace Kovra::Test
