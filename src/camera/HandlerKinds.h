/*
 * Gathers, for each of three handler interfaces, the strings, the destroy function and the calls
 * that a registry needs to serve that interface. The specializations share member names and
 * function signatures, so a template can be written once against HandlerKind<Handler>. Nothing
 * here holds state: handler, camera, cookie and metadata all come in as arguments. Each Tell
 * function logs first and then calls the handler, so the log shows the call even if the handler
 * throws, and the exception goes on to the caller.
 */
#pragma once

#include <cinttypes>
#include <cstdint>

#include <kovra/EventHandlers.h>

#include "camera/CameraEventMetaData.h"
#include "camera/CameraLog.h"

// All that differs between the registries of the three kinds of handler: names, log lines and the calls to make.

namespace Kovra {

/// The address of a handler's registration counter, by which its registrations are known. May be null.
using Cookie = const int32_t*;

// Keeps the signatures alike for kinds that register with no data of their own: they take this as
// MetaData and ignore it.
struct NoInterfaceMetaData {};

// Declared but not defined, so using it with a handler type that has no specialization below fails
// to compile.
template <class Handler>
struct HandlerKind;

template <>
struct HandlerKind<CConfigurationEventHandler> {
    using MetaData = NoInterfaceMetaData;
    using Handler = CConfigurationEventHandler;

    // Ends in the scope operator, so that followed by kDeregisteredName it reads
    // CConfigurationEventHandler::OnConfigurationDeregistered.
    static constexpr char kEventPrefix[] = "CConfigurationEventHandler::";
    static constexpr char kHandlerPrefix[] = "0x";
    static constexpr char kClearing[] = "Clearing configuration event handler registry.";
    static constexpr char kDeregisteredName[] = "OnConfigurationDeregistered";
    static constexpr char kDestroyName[] = "DestroyConfiguration";
    // With auto, the name must denote a single function: an overload of DestroyConfiguration would
    // leave the type undeducible. A call through the pointer still dispatches virtually if the
    // function is virtual.
    static constexpr auto kDestroy = &Handler::DestroyConfiguration;

    // The cookie is a void pointer because %p expects one. It is only printed, never read through,
    // so null does no harm.
    static void LogBlocked(CInstantCamera& camera, const void* cookie, const MetaData&) {
        CAMERA_LOG(Notice, &camera, "Configuration registration blocked, cookie=%p", cookie);
    }
    static void TellRegistered(Handler& handler, CInstantCamera& camera, const void* cookie, const MetaData&) {
        CAMERA_LOG(Notice, &camera, "OnConfigurationRegistered, cookie=%p", cookie);
        handler.OnConfigurationRegistered(camera);
    }
    // The handler must still exist here, so this has to come before any use of kDestroy on it.
    static void TellDeregistered(Handler& handler, CInstantCamera& camera, const void* cookie, const MetaData&) {
        CAMERA_LOG(Notice, &camera, "OnConfigurationDeregistered, cookie=%p", cookie);
        handler.OnConfigurationDeregistered(camera);
    }
};

template <>
struct HandlerKind<CImageEventHandler> {
    using MetaData = NoInterfaceMetaData;
    using Handler = CImageEventHandler;

    static constexpr char kEventPrefix[] = "CImageEventHandler::";
    static constexpr char kHandlerPrefix[] = "0x";
    static constexpr char kClearing[] = "Clearing image event handler registry.";
    static constexpr char kDeregisteredName[] = "OnImageEventHandlerDeregistered";
    static constexpr char kDestroyName[] = "DestroyImageEventHandler";
    static constexpr auto kDestroy = &Handler::DestroyImageEventHandler;

    static void LogBlocked(CInstantCamera& camera, const void* cookie, const MetaData&) {
        CAMERA_LOG(Notice, &camera, "Image event handler registration blocked, cookie=%p", cookie);
    }
    static void TellRegistered(Handler& handler, CInstantCamera& camera, const void* cookie, const MetaData&) {
        CAMERA_LOG(Notice, &camera, "OnImageEventHandlerRegistered, cookie=%p", cookie);
        handler.OnImageEventHandlerRegistered(camera);
    }
    static void TellDeregistered(Handler& handler, CInstantCamera& camera, const void* cookie, const MetaData&) {
        CAMERA_LOG(Notice, &camera, "OnImageEventHandlerDeregistered, cookie=%p", cookie);
        handler.OnImageEventHandlerDeregistered(camera);
    }
};

template <>
struct HandlerKind<CCameraEventHandler> {
    using MetaData = CCameraEventMetaData;
    using Handler = CCameraEventHandler;

    // Its log lines name the event alone, and the handler by its bare number.
    static constexpr char kEventPrefix[] = "";
    static constexpr char kHandlerPrefix[] = "";
    static constexpr char kClearing[] = "Clearing camera event handler registry.";
    static constexpr char kDeregisteredName[] = "OnCameraEventHandlerDeregistered";
    static constexpr char kDestroyName[] = "DestroyCameraEventHandler";
    static constexpr auto kDestroy = &Handler::DestroyCameraEventHandler;

    static void LogBlocked(CInstantCamera& camera, const void* cookie, const MetaData& event) {
        // The node name tells apart registrations that share a cookie, since one handler can be
        // registered for several nodes.
        CAMERA_LOG(Notice, &camera, "Camera event handler registration blocked, cookie=%p, node=%s", cookie,
                   event.nodeName.c_str());
    }
    static void TellRegistered(Handler& handler, CInstantCamera& camera, const void* cookie, const MetaData& event) {
        // PRIdPTR supplies the conversion that fits intptr_t on the platform, and the adjacent
        // literals join: where it is "ld", the end reads [userId=%ld].
        CAMERA_LOG(Notice, &camera, "OnCameraEventHandlerRegistered [cookie=%p][node=%s][userId=%" PRIdPTR "]", cookie,
                   event.nodeName.c_str(), event.userProvidedId);
        handler.OnCameraEventHandlerRegistered(camera, event.nodeName, event.userProvidedId);
    }
    // This line separates its fields with commas, while the registration line uses brackets: a
    // search of the log must allow for both forms.
    static void TellDeregistered(Handler& handler, CInstantCamera& camera, const void* cookie, const MetaData& event) {
        CAMERA_LOG(Notice, &camera, "OnCameraEventHandlerDeregistered, cookie=%p, node=%s, userId=%" PRIdPTR, cookie,
                   event.nodeName.c_str(), event.userProvidedId);
        handler.OnCameraEventHandlerDeregistered(camera, event.nodeName, event.userProvidedId);
    }
};

}  // namespace Kovra
