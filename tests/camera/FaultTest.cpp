/*
 * Makes the calls of a camera session throw, one at a time, and checks where the failure surfaces
 * and what it leaves behind. A session without a fault records the sequence of calls, and the
 * sweep then repeats the session for each recorded call with the fault placed there. The session's
 * phase, stored before each step and read when the fault fires, selects the table row that says
 * how the failure must show. Afterwards the same camera has to close, free its buffers and
 * complete another session. The tests on the plain fixture add stops with several failures and a
 * stream grabber that misreports or refuses buffers.
 */
#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <vector>

#include "camera/Rig.h"

namespace Kovra::Test {
namespace {

// The order is that of the steps in Session::Run, and RunWithFault relies on it: after an
// exception, phase <= kStart means that opening or starting has failed.
enum Phase { kOpen, kStart, kRetrieve, kStop, kClose };

enum class Report {
    /// The exception reaches the caller as it is.
    Passed,
    /// As Passed, but a standard exception becomes "Unexpected error!".
    Translated,
    /// A retrieval throws a GenericException, after OnGrabError and the end of the grab. The text says where it arose.
    GrabError,
    /// Only the log tells, and names the step by the text.
    Logged,
    /// As Passed, but a GenICam exception is only the warning in the text.
    Warned,
};

// A row is found by phase and call together, because the same call can be reported in different
// ways: stream.RetrieveResult is a grab error while retrieving but a mere log entry while
// stopping. A call without a row for its phase has to be a query, or RunWithFault fails.
const struct Expectation {
    Phase phase;
    const char* call;
    Report report;
    // Its use depends on the report: the place named in the error for GrabError, the words that
    // follow "caught while" for Logged, the whole warning for Warned. ExpectReported does not
    // check it for Passed and Translated.
    const char* text = "";
} kExpectations[] = {
    {kOpen, "device.Open", Report::Passed},
    {kOpen, "device.RegisterRemovalCallback", Report::Warned,
     "Could not register removal callback at transport layer. Removal event will not be triggered. (scripted)"},
    {kOpen, "device.CreateEventAdapter", Report::Passed},
    {kOpen, "OnOpen", Report::Passed},
    {kOpen, "OnOpened", Report::Passed},

    {kStart, "OnGrabStart", Report::Passed},
    {kStart, "stream.Open", Report::Translated},
    {kStart, "stream.PrepareGrab", Report::Translated},
    {kStart, "factory.AllocateBuffer", Report::Translated},
    {kStart, "stream.StartStreaming", Report::Translated},
    {kStart, "stream.RegisterBuffer", Report::Translated},
    {kStart, "stream.QueueBuffer", Report::Translated},
    {kStart, "events.Open", Report::Translated},
    {kStart, "device.CreateChunkParser", Report::Translated},
    {kStart, "AcquisitionStart", Report::Translated},
    {kStart, "OnGrabStarted", Report::Passed},

    {kRetrieve, "stream.RetrieveResult", Report::GrabError, "in grab engine thread"},
    {kRetrieve, "stream.DeregisterBuffer", Report::GrabError, "in grab engine thread"},
    {kRetrieve, "stream.RegisterBuffer", Report::GrabError, "in grab engine thread"},
    {kRetrieve, "stream.QueueBuffer", Report::GrabError, "in grab engine thread"},
    {kRetrieve, "events.RetrieveEvent", Report::Passed},
    {kRetrieve, "adapter.DeliverMessage", Report::Passed},
    {kRetrieve, "parser.AttachBuffer", Report::Passed},
    {kRetrieve, "parser.DetachBuffer", Report::Logged, "detaching buffer from chunk parser"},
    {kRetrieve, "OnCameraEvent", Report::Logged, "notifying event OnCameraEvent handler"},
    {kRetrieve, "OnImageGrabbed", Report::Passed},

    {kStop, "OnGrabStop", Report::Logged, "notifying event CConfigurationEventHandler::OnGrabStop handler"},
    {kStop, "AcquisitionStop", Report::Logged, "executing acquisition stop"},
    {kStop, "stream.StopStreaming", Report::Logged, "stopping streaming"},
    {kStop, "stream.FlushBuffers", Report::Logged, "flushing buffers"},
    {kStop, "stream.RetrieveResult", Report::Logged, "retrieving cancelled buffers"},
    {kStop, "stream.DeregisterBuffer", Report::Logged, "retrieving cancelled buffers"},
    {kStop, "factory.FreeBuffer", Report::Logged, "releasing allocated buffers"},
    {kStop, "stream.FinishGrab", Report::Logged, "finishing grab"},
    {kStop, "stream.IsOpen", Report::Logged, "closing stream grabber"},
    {kStop, "stream.Close", Report::Logged, "closing stream grabber"},
    {kStop, "stream.GetNodeMap", Report::Logged, "restoring UseExtendedIdIfAvailable"},
    {kStop, "parser.Destroy", Report::Logged, "destroying chunk parser"},
    {kStop, "events.Close", Report::Logged, "closing the event grabber"},
    {kStop, "OnGrabStopped", Report::Logged, "notifying event CConfigurationEventHandler::OnGrabStopped handler"},

    {kClose, "device.IsOpen", Report::Logged, "checking device is open in IsOpen"},
    {kClose, "OnClose", Report::Logged, "notifying event CConfigurationEventHandler::OnClose handler"},
    {kClose, "device.DestroyEventAdapter", Report::Logged, "removing event adapter"},
    {kClose, "device.DeregisterRemovalCallback", Report::Logged, "deregistering device removal callback"},
    {kClose, "device.Close", Report::Logged, "closing the device"},
    {kClose, "OnClosed", Report::Logged, "notifying event CConfigurationEventHandler::OnClosed handler"},
};

/// A camera with everything switched on, so that one session makes every call there is.
struct Session : Rig {
    // Of the 3 buffers 2 may be queued at a time. The one left over is queued when an image has
    // taken another, so that buffers are registered and queued in the retrieval phase too and not
    // just at the start.
    Session() {
        EnableChunks();
        EnableCameraEvents();
        camera.MaxNumBuffer.SetValue(3);
        camera.MaxNumQueuedBuffer.SetValue(2);
    }

    /// Answers the type and text of the exception that ended the session, if any.
    std::string Run() {
        // The handlers run from the derived type to its bases, since the first match wins: with
        // GenericException ahead, an AccessException would lose its name in the answer. A throw
        // skips the later assignments, so the phase still names the step that failed.
        try {
            phase = kOpen;
            camera.Open();
            phase = kStart;
            camera.StartGrabbing();
            phase = kRetrieve;
            RetrieveOne();
            phase = kStop;
            camera.StopGrabbing();
            phase = kClose;
            camera.Close();
            return "";
        } catch (const AccessException& e) {
            return std::string("AccessException: ") + e.GetDescription();
        } catch (const GenericException& e) {
            return std::string("GenericException: ") + e.GetDescription();
        } catch (const std::exception& e) {
            return std::string("std::exception: ") + e.what();
        } catch (Fault) {
            // The unknown kind of fault is thrown as the bare enum value. It is no std::exception
            // and so passes the handlers above.
            return "unknown";
        }
    }

    // Takes one camera event and one image through the grab, then retrieves a second time so that
    // an error of the engine thread has a call in which to surface.
    void RetrieveOne() {
        device.events.Post(1);
        device.stream.Expose();
        // Letting the engine come to rest first makes each session the same sequence of calls.
        EXPECT_TRUE(camera.GetGrabResultWaitObject().Wait(kPatienceMs));
        // Once one of the 3 buffers holds the image, the other 2 are to be queued. A failing
        // engine may never get there, so its flag ends the wait as well.
        EXPECT_TRUE(Eventually([&] { return isEngineFailing || camera.GetQueuedBufferCount() == 2; }));
        CGrabResultPtr result = Retrieve();
        // No second image was exposed, so a sound session polls with a timeout of 0 and gets
        // false. If the engine has failed, the call waits instead, because the error may come
        // after the image that the first retrieval handed out.
        camera.RetrieveResult(isEngineFailing ? kPatienceMs : 0, result, TimeoutHandling_ReturnFalse);
    }

    // Set by the fault when it fires on a thread other than the test's, and read by RetrieveOne on
    // the test's thread, hence atomic.
    std::atomic<bool> isEngineFailing = false;
    // Atomic because a fault on another thread reads it while the test's thread moves the session
    // on.
    std::atomic<Phase> phase = kOpen;
};

class Faults : public LoggedTest {
protected:
    // Compares what ended the session, and what was logged, with the table row. The thrown text is
    // the answer of Session::Run, so it begins with the type of the exception and has no content
    // if the session went through to its end.
    void ExpectReported(const Expectation& expected, Fault fault, const std::string& thrown, Session& session) {
        const auto byFault = [&](const std::string& genICam, const std::string& standard, const std::string& unknown) {
            return fault == Fault::GenICam ? genICam : fault == Fault::Standard ? standard : unknown;
        };
        const std::string text = expected.text;
        const std::string log = TakeLog();
        switch (expected.report) {
            case Report::Passed:
                EXPECT_EQ(thrown, byFault("AccessException: scripted", "std::exception: scripted", "unknown"));
                break;
            case Report::Translated:
                EXPECT_EQ(thrown, byFault("AccessException: scripted", "GenericException: Unexpected error! scripted",
                                          "unknown"));
                break;
            case Report::GrabError:
                // The type is checked along with the text: an AccessException scripted in the
                // engine thread arrives as "GenericException: scripted", while a standard one
                // gives "GenericException: Exception caught in grab engine thread, msg=scripted".
                // The same text must have been passed to OnGrabError.
                EXPECT_EQ(thrown, "GenericException: " + session.configuration.grabError);
                EXPECT_EQ(session.configuration.grabError,
                          byFault("scripted", "Exception caught " + text + ", msg=scripted",
                                  "Unknown exception caught " + text + "."));
                EXPECT_FALSE(session.camera.IsGrabbing());
                EXPECT_THAT(log, Not(HasSubstr("OnGrabError msg="))) << "only the grab loop logs what it tells";
                break;
            case Report::Logged:
                EXPECT_EQ(thrown, "");
                // The first letter is left out here and in "nknown" below because the messages
                // write it in either case, as in "Unknown exception caught" and "Exception
                // caught".
                EXPECT_THAT(log, HasSubstr("xception caught while " + text));
                EXPECT_THAT(log, HasSubstr(byFault("scripted", "scripted", "nknown")));
                break;
            case Report::Warned:
                EXPECT_EQ(thrown, byFault("", "std::exception: scripted", "unknown"));
                EXPECT_THAT(log, HasSubstr(byFault(text, "", "")));
                break;
        }
    }

    // Runs a fresh session in which one occurrence of the call throws, checks the report, and then
    // uses the same camera again. The skip counts earlier calls of the same name: the third
    // stream.QueueBuffer is reached with a skip of 2.
    void RunWithFault(const std::string& call, size_t skip, Fault fault) {
        Session session;
        std::optional<Phase> failedIn;
        // Runs on whichever thread makes the call. The id captured here is that of the test's
        // thread, so the comparison tells an engine failure from one inside a call of the test
        // itself.
        const auto fail = [&, caller = std::this_thread::get_id()] {
            failedIn = session.phase;
            session.isEngineFailing = std::this_thread::get_id() != caller;
            Throw(fault);
        };
        session.script.Once(call, fail, skip);
        const std::string thrown = session.Run();
        // Without this check, a session that never reached the chosen call would pass as if it had
        // survived the fault.
        ASSERT_TRUE(failedIn);
        // A failed start must undo its own work and no more: the parameters can be written again,
        // but the camera stays open, because the session had opened it beforehand. After a failed
        // opening it must be closed.
        if (!thrown.empty() && session.phase <= kStart) {
            EXPECT_FALSE(session.camera.IsGrabbing());
            EXPECT_TRUE(session.camera.MaxNumBuffer.IsWritable());
            EXPECT_EQ(session.camera.IsOpen(), session.phase == kStart);
        }

        // The phase in which the fault struck is the key, not the one in which the session ended.
        // A logged fault in the stop phase, for example, lets the session go on to kClose.
        const auto* const expected = std::find_if(std::begin(kExpectations), std::end(kExpectations),
                                                  [&](auto& row) { return row.phase == failedIn && row.call == call; });
        if (expected != std::end(kExpectations)) {
            ExpectReported(*expected, fault, thrown, session);
        } else {
            // Queries are asked in many places. Whichever it is, the failure must show somewhere.
            EXPECT_TRUE(CallScript::IsQuery(call)) << "no expectation for phase " << *failedIn;
            EXPECT_THAT(thrown + TakeLog(), HasSubstr(fault == Fault::Unknown ? "nknown" : "scripted"));
        }

        // An exception may have ended the session with the camera still open or grabbing, so it is
        // closed before anything is counted.
        session.camera.Close();
        EXPECT_EQ(session.device.Leftovers(), "");
        EXPECT_EQ(session.factory.liveBuffers, 0U);
        // Left set, the flag would make the next RetrieveOne skip its wait for the queue and then
        // sit out the full timeout of its second retrieval. The scripted fault itself is used up
        // by now.
        session.isEngineFailing = false;
        EXPECT_EQ(session.Run(), "");
    }
};

// The whole sweep runs once per kind of fault, since a GenICam, a standard and an unknown
// exception take different handlers.
class FaultOfEachKind : public Faults, public testing::WithParamInterface<Fault> {};

TEST_P(FaultOfEachKind, InEachCallInTurnIsReportedLeaksNothingAndTheCameraGrabsAgain) {
    Session sound;
    // Building the session already makes calls. They are left out because RunWithFault arms its
    // fault after construction, where they can no longer be hit.
    const auto setUp = static_cast<ptrdiff_t>(sound.script.Calls().size());
    ASSERT_EQ(sound.Run(), "");
    const std::vector<std::string> calls = sound.script.Calls();

    // Counts the calls of each name so far. The value before the increment is the skip that leads
    // RunWithFault to this very occurrence.
    std::map<std::string, size_t> seen;
    for (auto call = calls.begin() + setUp; call != calls.end(); ++call) {
        const size_t skip = seen[*call]++;
        SCOPED_TRACE(*call + " after " + std::to_string(skip) + " others");
        RunWithFault(*call, skip, GetParam());
    }
    // Guards against rows that no longer match a call. The comparison is by name alone, so a row
    // with the right call but the wrong phase goes unnoticed here.
    for (const Expectation& row : kExpectations) {
        EXPECT_TRUE(seen.contains(row.call)) << row.call;
    }
}

INSTANTIATE_TEST_SUITE_P(Camera, FaultOfEachKind, testing::Values(Fault::GenICam, Fault::Standard, Fault::Unknown));

using FaultyGrabber = RigTest;

// If the stream grabber cannot be closed, the stop still ends the grab without an exception, but
// it does not free the buffers.
TEST_F(FaultyGrabber, ThatCannotBeClosedKeepsItsBuffersUntilTheNextStartOrTheCamerasEnd) {
    const auto stopWithEveryStepFailing = [&] {
        for (const char* step : {"StopStreaming", "FlushBuffers", "RetrieveResult", "FinishGrab", "Close"}) {
            script.Fail(std::string("stream.") + step);
        }
        camera.StopGrabbing();
    };
    camera.StartGrabbing();
    stopWithEveryStepFailing();
    EXPECT_FALSE(camera.IsGrabbing());
    EXPECT_EQ(camera.GetQueuedBufferCount(), 0U);
    EXPECT_EQ(factory.liveBuffers, 10U);

    camera.MaxNumBuffer.SetValue(3);
    camera.StartGrabbing();
    // The 10 buffers kept from the failed stop are gone and the 3 new ones are counted alone.
    EXPECT_EQ(factory.liveBuffers, 3U);
    EXPECT_TRUE(Grab()->GrabSucceeded());
    // No start follows this second failed stop, which leaves the 3 buffers to the end of the
    // camera.
    stopWithEveryStepFailing();
}

TEST_F(FaultyGrabber, ThatBreaksItsWordEndsTheGrab) {
    // A misbehaving grabber either announces a result that it cannot deliver or returns a context
    // that belongs to no queued buffer, be it null or some other pointer.
    const struct {
        std::function<void(FakeStreamGrabber&)> misbehave;
        const char* error;
    } cases[] = {
        {&FakeStreamGrabber::SignalInVain, "The stream grabber signals an available result but the retrieval fails."},
        {[](auto& stream) { stream.Expose([](auto& fields) { fields.context = nullptr; }); }, "is not queued"},
        {[](auto& stream) { stream.Expose([](auto& fields) { fields.context = fields.buffer; }); }, "is not queued"},
    };
    for (const auto& row : cases) {
        camera.StartGrabbing();
        // Drops the calls of the start, so that the OnGrab events taken below are those of the
        // failure alone.
        script.Take();
        row.misbehave(device.stream);

        EXPECT_THROWS_WITH(Retrieve(), GenericException, row.error);
        EXPECT_EQ(script.Take("OnGrab"), "OnGrabError OnGrabStop OnGrabStopped");
        EXPECT_THAT(TakeLog(), HasSubstr("GenICam exception caught in grab engine thread, msg="));
        EXPECT_EQ(factory.liveBuffers, 0U);
        EXPECT_FALSE(camera.GetGrabResultWaitObject().Wait(0));
    }
}

TEST_F(FaultyGrabber, ThatRefusesAReturnedBufferFailsTheNextRetrieval) {
    const struct {
        Fault fault;
        const char* error;
    } cases[] = {
        {Fault::GenICam, "scripted"},
        {Fault::Standard, "Exception caught while queuing returned buffer, msg=scripted"},
        {Fault::Unknown, "Unknown exception caught while queuing returned buffer."},
    };
    for (const auto& row : cases) {
        camera.StartGrabbing();
        // Armed after the start, which queues buffers itself and would otherwise run into the
        // fault.
        script.Fail("stream.QueueBuffer", row.fault);
        // The result is a temporary: its release at the end of this statement returns the buffer,
        // and queueing that buffer again meets the fault. There is no caller to tell at that
        // point, so the error waits for the next retrieval.
        Grab();
        EXPECT_THROWS_WITH(Retrieve(), GenericException, row.error);
        EXPECT_EQ(factory.liveBuffers, 0U);
    }
}

// With a count of 1 the engine thread stops acquisition as soon as the image is in, before it is
// retrieved. The failure of that stop must cost neither the image nor the grab.
TEST_F(FaultyGrabber, ALastImageIsHandedOutThoughAcquisitionCannotBeStopped) {
    script.Fail("AcquisitionStop");
    camera.StartGrabbing(1);
    device.stream.Expose();
    ASSERT_TRUE(script.WaitFor("AcquisitionStop"));
    EXPECT_TRUE(Retrieve()->GrabSucceeded());
    EXPECT_THAT(TakeLog(), HasSubstr("while executing acquisition stop from grab thread, msg='scripted'"));
}

}  // namespace
}  // namespace Kovra::Test
