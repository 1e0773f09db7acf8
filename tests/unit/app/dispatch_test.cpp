/*
 * Plays pages that send messages over the bridge and compares the full text of what comes back, or
 * checks that nothing does. Well-formed calls go through HeadlessApp::call or send, which wait for
 * an answer; messages that may be dropped go through deliver or answers_from_main, which drain the
 * UI thread and then look. The cases run from command arguments and their error texts, over the
 * launch key, the calling document's origin and the policy tables, to repeated keys, lone
 * surrogates and the bounds on size and nesting.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "headless_app.hpp"
#include "lumetra/generated/policy_tables.hpp"

namespace lumetra::test {
namespace {

TEST(Dispatch, CommandsAndTheirExactTexts) {
  struct Case {
    std::string command;
    shell::Json payload;
    std::string answer;
  };
  // Names are looked up as sent: "Greet" is unknown, and "set_complete " keeps its trailing space,
  // hence the two spaces in its answer. An unknown payload key such as "extra" is ignored, while a
  // missing key and a wrong type have texts of their own. The json.exception parts are the JSON
  // library's wording, so a change there shows up here.
  const Case cases[] = {
      {"greet", {{"name", "Ana"}}, ok("Hello Ana from C++!")},
      {"greet", {{"name", ""}}, ok("Hello  from C++!")},
      {"greet", {{"name", "Ana"}, {"extra", 1}}, ok("Hello Ana from C++!")},
      {"greet", {{"name", "<script>\"x\"</script>"}}, ok("Hello <script>\"x\"</script> from C++!")},
      {"greet", shell::Json::object(),
       err("invalid args `name` for command `greet`: command greet missing required key name")},
      {"greet", {{"name", 7}},
       err("invalid args `name` for command `greet`: [json.exception.type_error.302] type must be string, but is "
           "number")},
      {"set_complete", shell::Json::object(),
       err("invalid args `task` for command `set_complete`: command set_complete missing required key task")},
      {"set_complete", {{"task", 1}},
       err("invalid args `task` for command `set_complete`: [json.exception.type_error.302] type must be string, but "
           "is number")},
      {"set_complete", {{"task", "back"}}, err("invalid task completed!")},
      {"Greet", {{"name", "Ana"}}, err("Command Greet not found")},
      {"set_complete ", {{"task", "frontend"}}, err("Command set_complete  not found")},
      {"", shell::Json::object(), err("Command  not found")},
      {"plugin:window|title", shell::Json::object(), err("Command plugin:window|title not allowed by ACL")},
  };
  HeadlessApp app;
  for (const auto& c : cases) {
    // call returns an optional, so a call left without an answer fails the comparison too.
    EXPECT_EQ(app.call("splashscreen", c.command, c.payload), c.answer) << c.command << " " << c.payload.dump();
  }
  // The set_complete rows above were all refused, so neither task may be marked as done.
  std::lock_guard guard(app.state().lock);
  EXPECT_FALSE(app.state().state.frontend_done);
  EXPECT_FALSE(app.state().state.backend_done);
}

TEST(Dispatch, BytesPayloadIsRefusedWithItsOwnReason) {
  HeadlessApp app;
  // This value is well-formed base64, so the call gets as far as reading greet's argument and is
  // refused there, not at decoding.
  const shell::Json message{{"key", app.run().bridge_key()}, {"cmd", "greet"}, {"bytes", "AAEC"}};
  EXPECT_EQ(app.send("main", message.dump()),
            err("invalid args `name` for command `greet`: command greet expected a value for key name but the IPC "
                "call used a bytes payload"));
  // Bytes the bridge script would never send still get their one answer.
  for (const shell::Json& bytes : {shell::Json("AA%=="), shell::Json("AAE"), shell::Json("A==="), shell::Json(1)}) {
    // In turn: a character outside the base64 alphabet, a length that is not a multiple of four,
    // too much padding, and a number in place of a string. They share one answer, which names the
    // command but no argument.
    const shell::Json wrong{{"key", app.run().bridge_key()}, {"cmd", "greet"}, {"bytes", bytes}};
    EXPECT_EQ(app.send("main", wrong.dump()), err("invalid args for command greet: bytes payload is not base64"))
        << bytes.dump();
  }
}

TEST(Dispatch, CallsWithoutThisLaunchsKeyGetNoAnswer) {
  HeadlessApp app;
  const std::string wrong_key = std::string(32, '0');
  // In turn: another key, no key, no command, text that is not JSON, and JSON that is not an
  // object.
  const std::string messages[] = {
      shell::Json{{"key", wrong_key}, {"cmd", "greet"}, {"payload", {{"name", "x"}}}}.dump(),
      shell::Json{{"cmd", "greet"}, {"payload", {{"name", "x"}}}}.dump(),
      shell::Json{{"key", app.run().bridge_key()}, {"payload", {{"name", "x"}}}}.dump(),
      "not json",
      "\"a string\"",
  };
  for (const auto& message : messages) {
    // The local pointer keeps the promise alive after the callback is dropped. Without it the
    // future would turn ready with a broken promise, and the timeout expected below would not be
    // seen.
    auto answer = std::make_shared<std::promise<std::string>>();
    auto answered = answer->get_future();
    app.backend().deliver_message(*app.backend().window_id("main"), "https://study.example/", message,
                                  [answer](std::string envelope) { answer->set_value(std::move(envelope)); });
    // After the drain the message has been handled, so a wait of zero is enough to tell that no
    // answer came.
    app.run().drain();
    EXPECT_EQ(answered.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout) << message;
  }
}

// Main was opened at https://study.example/: its own origin and the local pages have the bridge, nothing else.
TEST(Dispatch, DocumentsOfAnotherOriginGetNoAnswerEvenWithTheKey) {
  HeadlessApp app;
  const std::string message =
      shell::Json{{"key", app.run().bridge_key()}, {"cmd", "greet"}, {"payload", {{"name", "x"}}}}.dump();
  // Each URL misses main's origin in one way: another host, another scheme, another port, a longer
  // host that merely begins with the right one, and two that name no host.
  for (const std::string url : {"https://evil.example/", "http://study.example/", "https://study.example:444/",
                                "https://study.example.evil.example/", "about:blank", ""}) {
    EXPECT_FALSE(app.deliver("main", message, url)) << url;
  }
  // The path is no part of an origin, so a deeper page of the same site is answered.
  EXPECT_EQ(app.send("main", message, "https://study.example/deep/page"), ok("Hello x from C++!"));
  // The window has since gone elsewhere: what was decided for the page before is not carried over.
  EXPECT_FALSE(app.deliver("main", message, "https://evil.example/deep/page"));
  EXPECT_EQ(app.send("main", message, "https://study.example/"), ok("Hello x from C++!"));
}

TEST(Dispatch, SetCompleteAnswersNullAfterTheReport) {
  HeadlessApp app;
  EXPECT_EQ(app.call("splashscreen", "set_complete", {{"task", "frontend"}}), ok(nullptr));
  std::lock_guard guard(app.state().lock);
  EXPECT_TRUE(app.state().state.frontend_done);
  EXPECT_FALSE(app.state().state.backend_done);
}

}  // namespace
}  // namespace lumetra::test

namespace lumetra::test {
namespace {

// With the shipped policy: what passes admission reaches the built-in plug-ins or is refused by name.
TEST(Dispatch, ShellCommandsFollowThePolicy) {
  auto context = two_window_context();
  // two_window_context sets no policy, so the generated tables are put in before the app is built
  // from the context.
  context.policy = &lumetra::generated::policy_tables;
  HeadlessApp app(std::move(context));
  const std::string local = "lumetra://localhost/index.html";
  const std::string remote = "https://study.example/";
  struct Case {
    std::string window;
    std::string url;
    std::string command;
    std::string answer;
  };
  // The same window gets app|version from the local page but not from the remote one, so the
  // calling document counts as well as the label. The opener row passes admission and fails later,
  // as no such plug-in is registered, hence its different text. greet has no plugin: prefix and is
  // answered for the remote page.
  const Case cases[] = {
      {"main", local, "plugin:app|version", ok("1.0.0")},
      {"main", local, "plugin:app|name", ok("Lumetra")},
      {"main", local, "plugin:opener|open_url", err("plugin opener not found")},
      {"main", remote, "plugin:app|version", err("Command plugin:app|version not allowed by ACL")},
      {"main", remote, "plugin:event|listen", err("Command plugin:event|listen not allowed by ACL")},
      {"main", local, "plugin:window|set_size", err("Command plugin:window|set_size not allowed by ACL")},
      {"splashscreen", local, "plugin:window|title", err("Command plugin:window|title not allowed by ACL")},
      {"main", remote, "greet", ok("Hello x from C++!")},
      {"main", remote, "nonsense", err("Command nonsense not found")},
  };
  for (const auto& c : cases) {
    // All rows carry greet's payload; the expected answers of the other commands do not depend on
    // it.
    const shell::Json message{{"key", app.run().bridge_key()}, {"cmd", c.command}, {"payload", {{"name", "x"}}}};
    EXPECT_EQ(app.send(c.window, message.dump(), c.url), c.answer) << c.window << " " << c.url << " " << c.command;
  }
}

TEST(Dispatch, ARepeatedKeyInAPayloadIsRefused) {
  HeadlessApp app;
  // Written as text because a shell::Json object holds a key once and could not express the
  // repetition.
  const std::string message = R"({"key":")" + app.run().bridge_key() +
                              R"(","cmd":"greet","payload":{"name":"a","name":"b"}})";
  EXPECT_EQ(app.send("main", message), err("invalid args for command greet: duplicate field `name`"));
}

// Every answer to `message` from main's study page, once the UI thread has handled it: none when it was dropped.
std::vector<std::string> answers_from_main(HeadlessApp& app, const std::string& message) {
  std::vector<std::string> answers;
  std::mutex lock;
  // The callback refers to the locals above, so the drain has to come before the return. It takes
  // the lock because it may run on another thread than the test's.
  app.backend().deliver_message(*app.backend().window_id("main"), "https://study.example/", message,
                                [&](std::string envelope) {
                                  std::lock_guard guard(lock);
                                  answers.push_back(std::move(envelope));
                                });
  app.run().drain();
  std::lock_guard guard(lock);
  return answers;
}

// Turns the expected answer into a list of one or none, so that comparing it with
// answers_from_main also catches a second answer.
std::vector<std::string> as_answers(const std::optional<std::string>& answer) {
  return answer ? std::vector<std::string>{*answer} : std::vector<std::string>{};
}

// On Linux the shell's script world puts the launch's key in front of the call's text as the page made it,
// with the call's id: the answer carries the id back, and a key the page adds after it is never taken. The
// shell reads a call in exactly that form the short way, held to the rules of every other message.
TEST(Dispatch, ACallWhoseTextFollowsTheKeyIsAnsweredWithItsIdUnlessItAddsAKeyOfItsOwn) {
  HeadlessApp app;
  const std::string key = app.run().bridge_key();
  // Ends just before the payload, and call below still lacks the closing brace of the envelope, so
  // that each row can add members or stray text before closing it.
  const std::string head = R"({"key":")" + key + R"(","id":7,"cmd":"greet","payload":)";
  const std::string call = head + R"({"name":"x"})";
  // A payload with `levels` levels of nesting in all.
  const auto nested = [](std::size_t levels) {
    // The payload object is itself one level, hence levels - 1 arrays. With the envelope on top,
    // nested(127) reaches 128 levels and passes, while nested(128) makes 129 and is refused.
    return R"({"name":"x","deep":)" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  };
  const std::string too_deep = "invalid args for command greet: JSON nested deeper than 128 levels";
  // Answers are compared as text, with members in alphabetical order: "err" before "id", "id"
  // before "ok". A second key that differs gets the message dropped, while a repeat of the right
  // one is answered as a duplicate field. The NUL is added as a std::string of length one, since a
  // literal would end at it.
  const struct {
    const char* name;
    std::string message;
    std::optional<std::string> answer;
  } cases[] = {
      {"the call as it crossed", call + "}", R"({"id":7,"ok":"Hello x from C++!"})"},
      {"another key after it", call + R"(,"key":")" + std::string(32, '0') + R"("})", std::nullopt},
      {"the same key again", call + R"(,"key":")" + key + R"("})",
       R"({"err":"invalid args for command greet: duplicate field `key`","id":7})"},
      {"a name repeated in the payload", head + R"({"name":"x","name":"y"}})",
       R"({"err":"invalid args for command greet: duplicate field `name`","id":7})"},
      {"nesting at the bound", head + nested(127) + "}", R"({"id":7,"ok":"Hello x from C++!"})"},
      {"nesting over the bound", head + nested(128) + "}", R"({"err":")" + too_deep + R"(","id":7})"},
      {"text after a NUL byte", call + std::string(1, '\0') + "}", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(answers_from_main(app, c.message), as_answers(c.answer)) << c.name;
  }
}

// A JavaScript string may hold halves of a character; JSON carries them as escapes. The call is answered,
// each lone half read as U+FFFD; whole pairs, and escaped backslashes before a "u", are read as they are.
TEST(Dispatch, LoneSurrogatesAreReadAsTheReplacementCharacter) {
  HeadlessApp app;
  const std::string replacement = "\xEF\xBF\xBD";
  // Raw strings let the escapes reach the JSON reader unchanged. In the third row the first half
  // stands alone and the next two form U+10000; in the fourth the halves are in the wrong order,
  // so each becomes a replacement character. In the last row the backslash itself is escaped, so
  // "ud800" is plain text.
  const struct {
    std::string name;
    std::string answer;
  } cases[] = {
      {R"(\ud800)", "Hello " + replacement + " from C++!"},
      {R"(a\uDC00b)", "Hello a" + replacement + "b from C++!"},
      {R"(\ud800\ud800\udc00)", "Hello " + replacement + "\xF0\x90\x80\x80 from C++!"},
      {R"(\udc00\ud800)", "Hello " + replacement + replacement + " from C++!"},
      {R"(\ud83d\ude00)", "Hello \xF0\x9F\x98\x80 from C++!"},
      {R"(\\ud800)", "Hello \\ud800 from C++!"},
  };
  for (const auto& c : cases) {
    // Joined as text, because dump() would escape the backslashes again and the reader would see
    // no surrogate escapes.
    const std::string message = R"({"key":")" + app.run().bridge_key() + R"(","cmd":"greet","payload":{"name":")" +
                                c.name + "\"}}";
    EXPECT_EQ(app.send("main", message), ok(c.answer)) << c.name;
  }
}

// What a page can send beyond any real call: bounded before anything recursive sees it, answered with the
// reason when the message is still a well-formed call with this launch's key, and dropped otherwise.
TEST(BridgeBounds, MessagesOverABoundAreRefusedOnceOrDropped) {
  HeadlessApp app;
  const std::string key = app.run().bridge_key();
  // Counts arrays only, unlike the helper of the same name in the test of calls that follow the
  // key; the envelope and any payload object come on top.
  const auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  const auto message = [](const std::string& with_key, const std::string& members) {
    return R"({"key":")" + with_key + R"(","cmd":"greet",)" + members + "}";
  };
  const std::string wrong_key(32, '0');
  // 16 MiB, twice the bound of 8 MiB.
  const std::string huge_name(16 << 20, 'a');
  const std::string too_deep = "invalid args for command greet: JSON nested deeper than 128 levels";
  const std::string too_large = "invalid args for command greet: message larger than 8 MiB";
  struct Case {
    std::string name;
    std::string message;
    std::optional<std::string> answer;
  };
  // Refusals are answered only where key and command stand at the top level of a complete object,
  // even if the key comes after the deep payload. Brackets inside a string do not count as levels.
  // An id is returned up to 18446744073709551615, the largest 64-bit value; one more, or a
  // negative id, still gets the call answered, but without an id.
  const Case cases[] = {
      // The envelope is level 1 and the payload level 2: 126 arrays below it reach the bound exactly.
      {"deepest accepted", message(key, R"("payload":{"name":"x","extra":)" + nested(126) + "}"),
       ok("Hello x from C++!")},
      {"one level deeper", message(key, R"("payload":{"name":"x","extra":)" + nested(127) + "}"), err(too_deep)},
      {"100,000 levels", message(key, R"("payload":)" + nested(100'000)), err(too_deep)},
      {"100,000 levels before the key", R"({"payload":)" + nested(100'000) + R"(,"cmd":"greet","key":")" + key + "\"}",
       err(too_deep)},
      {"100,000 levels, with an id", message(key, R"("id":7,"payload":)" + nested(100'000)),
       shell::Json{{"err", too_deep}, {"id", 7}}.dump()},
      {"brackets inside a string", message(key, R"("payload":{"name":")" + std::string(1000, '[') + "\"}"),
       ok("Hello " + std::string(1000, '[') + " from C++!")},
      {"16 MiB payload, with an id", message(key, R"("id":3,"payload":{"name":")" + huge_name + "\"}"),
       shell::Json{{"err", too_large}, {"id", 3}}.dump()},
      {"largest call id", message(key, R"("id":18446744073709551615,"payload":{"name":"x"})"),
       shell::Json{{"ok", "Hello x from C++!"}, {"id", 18446744073709551615ULL}}.dump()},
      {"call id past 64 bits", message(key, R"("id":18446744073709551616,"payload":{"name":"x"})"),
       ok("Hello x from C++!")},
      {"negative call id", message(key, R"("id":-1,"payload":{"name":"x"})"), ok("Hello x from C++!")},
      {"100,000 levels, wrong key", message(wrong_key, R"("payload":)" + nested(100'000)), std::nullopt},
      {"16 MiB, wrong key", message(wrong_key, R"("payload":{"name":")" + huge_name + "\"}"), std::nullopt},
      {"100,000 levels, key nested", R"({"cmd":"greet","payload":{"key":")" + key + "\"," R"("x":)" +
                                         nested(100'000) + "}}",
       std::nullopt},
      {"100,000 levels, key of the wrong kind", R"({"key":")" + key + R"(","key":1,"cmd":"greet","p":)" +
                                                    nested(100'000) + "}",
       std::nullopt},
      {"100,000 levels, no command", R"({"key":")" + key + R"(","payload":)" + nested(100'000) + "}", std::nullopt},
      {"100,000 levels, unclosed", message(key, R"("payload":)" + std::string(100'000, '[')), std::nullopt},
      {"100,000 levels, a signal", R"({"key":")" + key + R"(","signal":"painted","p":)" + nested(100'000) + "}",
       std::nullopt},
      {"16 MiB, not an object", "[\"" + key + "\",\"" + huge_name + "\"]", std::nullopt},
      {"invalid UTF-8", message(key, "\"payload\":{\"name\":\"\xff\xfe\"}"), std::nullopt},
  };
  for (const auto& c : cases) {
    // Uses answers_from_main, not send, since a dropped message would cost send its full wait of
    // ten seconds.
    EXPECT_EQ(answers_from_main(app, c.message), as_answers(c.answer)) << c.name;
  }
}

}  // namespace
}  // namespace lumetra::test
