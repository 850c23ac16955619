// The web view's confinement, and the scripts that all pages stand on.
#include <fmt/core.h>
#include <webkit2/webkit2.h>

#include "tests/src/window/scripted_window.h"

namespace {

using testing::IsSupersetOf;
using PageRuntime = test::ScriptedWindow;

TEST_F(PageRuntime, ThePolicyStopsInlineCodeAndEverythingForeign) {
  // allSettled keeps the refused fetch from failing the whole script. The attempts are an inline
  // script, an inline style, an image with an inline handler, a frame and a request, one for each
  // of the six directives expected below.
  browser.eval(R"js(Promise.allSettled([
    document.body.append(Object.assign(document.createElement("script"), { text: "window.ran = true" })),
    document.body.insertAdjacentHTML("beforeend", `<p id="styled" style="color: rgb(1, 2, 3)"></p>
        <img src="http://127.0.0.1:9/a.png" onerror="window.ran = true"><iframe src="seed.html"></iframe>`),
    fetch("http://127.0.0.1:9/"),
  ]))js");

  std::vector<std::string> breaches;
  const auto all_refused = IsSupersetOf(
      {"script-src-elem", "script-src-attr", "style-src-attr", "img-src", "frame-src", "connect-src"});
  // Complaints are handed over once and may arrive late, so each poll adds its share to `breaches`
  // until all six kinds are there. Others may be among them.
  EXPECT_TRUE(test::eventually([&] {
    for (std::string& breach : browser.take_complaints()) breaches.push_back(std::move(breach));
    return testing::Value(breaches, all_refused);
  })) << testing::PrintToString(breaches);
  // Both the inline script and the image's error handler would have set this.
  EXPECT_EQ(browser.eval("window.ran"), "undefined");
  EXPECT_NE(browser.eval("getComputedStyle($('#styled')).color"), "rgb(1, 2, 3)");
}

TEST_F(PageRuntime, TheWebViewShowsItsOwnPagesAloneAndKeepsNoHistory) {
  WebKitWebView* view = browser.web_view();
  EXPECT_TRUE(webkit_web_view_is_ephemeral(view));
  EXPECT_FALSE(webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view)));

  // A foreign page would get the bridge, and with it the wallet.
  test::write_text(home / "foreign.html", "foreign");
  // Besides foreign places, the list has the program's own scheme with another host, and a file of
  // its own host that is a script and not a page. After each attempt the welcome page must still
  // be there.
  for (const std::string& uri : std::vector<std::string>{
           "file://" + (home / "foreign.html").string(), "http://127.0.0.1:9/", "data:text/html,foreign",
           "about:blank", "brimlet://wallet.example/index.html", "brimlet://wallet/js/api.js"}) {
    webkit_web_view_load_uri(view, uri.c_str());
    ASSERT_TRUE(test::eventually([&] { return !webkit_web_view_is_loading(view); }));
    EXPECT_EQ(browser.eval("document.title"), "Welcome — Brimlet Wallet") << uri;
  }
  EXPECT_EQ(browser.eval("open('create.html')"), "null");

  browser.click("CREATE A NEW WALLET");
  browser.wait_for_text("Choose a passphrase.");
  EXPECT_EQ(browser.text(".badge"), "Mainnet beta · Orchard");
  EXPECT_FALSE(webkit_web_view_can_go_back(view));
  // dispatchEvent returns false when a listener cancelled the event. So the page itself must stop
  // Alt+Left and the mouse's back button, button 3.
  for (const char* event : {"KeyboardEvent('keydown', { key: 'ArrowLeft', altKey: true, cancelable: true })",
                            "MouseEvent('mouseup', { button: 3, cancelable: true })"}) {
    EXPECT_EQ(browser.eval(fmt::format("document.body.dispatchEvent(new {})", event)), "false") << event;
  }
}

TEST_F(PageRuntime, EveryCallEndsInItsResultOrASentence) {
  // `void` keeps eval from waiting for a call that is not answered yet. The promise stays in
  // window.outcome, where a failure becomes its message, so that later scripts can read either
  // ending.
  const auto start = [&](std::string_view arguments) {
    browser.eval(fmt::format("void (window.outcome = api({}).catch((error) => error.message))", arguments));
    return next_call("probe");
  };

  const Call first = start("'probe', { text: 'é\"\\0😀' }");
  EXPECT_EQ(first.arguments.dump(), R"({"text":"é\"\u0000😀"})");
  first.resolve({"…", 7});
  EXPECT_EQ(browser.eval("JSON.stringify(await outcome)"), R"(["…",7])");

  // An answer that holds secrets is read as UTF-8 too, and the page that got it is left for a new process.
  const int ended_before = browser.ended_processes();
  // The first flag tells a result from an error, and the text is JSON in both cases.
  start("'probe'").respond({true, platform::SecretString(R"(["é…😀",1])"), true});
  EXPECT_EQ(browser.eval("JSON.stringify(await outcome)"), R"(["é…😀",1])");
  start("'probe'").respond({false, platform::SecretString(R"("Ça n’a pas marché.")"), true});
  EXPECT_EQ(browser.eval("outcome"), "Ça n’a pas marché.");
  // The answers alone must not end the process, since the page still shows them. Leaving the page
  // does.
  EXPECT_EQ(browser.ended_processes(), ended_before);
  browser.go("create.html");
  EXPECT_EQ(browser.ended_processes(), ended_before + 1);

  start("'probe'").reject("It didn’t work.");
  EXPECT_EQ(browser.eval("outcome"), "It didn’t work.");
  // A message of nothing but blanks tells the user nothing, so a sentence that names the command
  // takes its place.
  start("'probe'").reject("  ");
  EXPECT_EQ(browser.eval("outcome"), "The wallet reported an error without a message (probe).");

  // The replacement records the timer in place of starting it, so the test can fire it at once and
  // not wait the 180,000 ms, three minutes. It must be in place before the call is made.
  browser.eval("window.setTimeout = (action, ms) => { window.timer = { action, ms }; }");
  const Call late = start("'probe'");
  EXPECT_EQ(browser.eval("timer.action(), timer.ms"), "180000");
  // The timeout has settled the promise already, so this answer must change nothing.
  late.resolve("too late");
  EXPECT_EQ(browser.eval("outcome"), "The wallet did not answer in time (probe). Try again.");
}

TEST_F(PageRuntime, ARenderKeepsWhatTheUserDidAndNothingElse) {
  browser.eval(R"js((() => {
    $("#dc").innerHTML = `
      <input id="typed" value="{{v}}" data-reset="{{reset}}"><input id="untouched" value="{{v}}">
      <input id="box" type="checkbox" data-reset="{{reset}}">
      <div class="scroll" id="{{area}}" css="height: 20px"><p css="height: 900px"></p></div>`;
    class Component extends DCLogic {
      mounted() { window.page = this; this.setState({ v: "first", area: "one" }); }
      renderVals() { return this.state; }
    }
    mountDC({ Component });
  })())js");
  // Returns the four values joined by commas: the typed text, the untouched field's text, the box
  // and the scroll position. Elements with an id are reachable as globals in the script.
  const auto render = [&](std::string_view patch) {
    return browser.eval(fmt::format(
        "page.setState({}), [typed.value, untouched.value, box.checked, $('.scroll').scrollTop]", patch));
  };

  browser.click("#box");
  browser.type("typed", "mine");
  browser.eval("typed.setSelectionRange(1, 3), $('.scroll').scrollTop = 50");
  // The template's new value reaches only the field that the user left alone.
  EXPECT_EQ(render("{ v: 'second' }"), "mine,second,true,50");
  EXPECT_EQ(browser.eval("[document.activeElement.id, typed.selectionStart, typed.selectionEnd]"),
            "typed,1,3");

  // Typed back to a text that the template once gave, it is still the user's.
  for (const std::string earlier : {"second", "first"}) {
    browser.type("typed", earlier);
    EXPECT_EQ(render("{ v: 'third' }"), earlier + ",third,true,50");
  }
  // `v` is still "third" from the last render. The reset gives the field that value and clears the
  // box, and the new id makes the scroll area another one, which starts at the top.
  EXPECT_EQ(render("{ reset: true, area: 'two' }"), "third,third,false,0");
}

TEST_F(PageRuntime, ARenderKeepsTheNodesThatStayAndGivesThemItsTextsStylesAndHandlers) {
  browser.eval(R"js((() => {
    $("#dc").innerHTML = `
      <p id="title">{{title}}</p><sc-if value="{{banner}}"><p class="banner">{{banner}}</p></sc-if>
      <button id="act" class="{{look}}" css="width: {{width}}px" onclick="{{act}}">{{title}}</button>`;
    class Component extends DCLogic {
      mounted() { window.page = this; this.setState({ title: "first", look: "plain", width: 100 }); }
      renderVals() {
        const { title } = this.state;
        return { ...this.state, act: () => { window.acted = title; } };
      }
    }
    mountDC({ Component });
    window.kept = [$("#title"), $("#title").firstChild, $("#act")];
  })())js");
  // The click comes after the render, so `acted` shows whether the button runs the newest handler:
  // an old one would still report the earlier title.
  const auto render = [&](std::string_view patch) {
    return browser.eval(
        fmt::format("page.setState({}), $('#act').click(), [textOf($('x-dc')), $('#act').className, "
                    "getComputedStyle($('#act')).width, acted]",
                    patch));
  };

  // The title appears twice, in the paragraph and on the button. A null look leaves an empty class
  // name, hence the two commas in a row.
  EXPECT_EQ(render("{ title: 'second', look: null, width: 120 }"), "second second,,120px,second");
  // The text node is compared too: its text must be changed in place, not by putting in a new
  // node.
  EXPECT_EQ(browser.eval("kept.every((node, index) => node === [$('#title'), $('#title').firstChild, "
                         "$('#act')][index])"),
            "true");
  EXPECT_EQ(render("{ banner: 'News', look: 'bold' }"), "secondNews second,bold,120px,second");
  EXPECT_EQ(render("{ banner: null, title: 'third' }"), "third third,bold,120px,third");
  EXPECT_EQ(browser.eval("$$('.banner').length"), "0");
  // The widths set through the `css` attribute must get by without a breach of the policy, which
  // refuses inline `style` attributes.
  EXPECT_EQ(browser.take_complaints(), std::vector<std::string>{});
}

TEST_F(PageRuntime, SecretFieldsAreBlankedWhenThePageIsLeft) {
  browser.go("restore.html");
  for (const char* id : {"phrase", "birthday", "pass", "pass2"}) browser.type(id, "typed");
  // The event is sent by hand, so the page stays and its fields can be read afterwards. The
  // birthday is no secret and keeps its text.
  EXPECT_EQ(browser.eval("dispatchEvent(new Event('pagehide')), $$('.field').map((field) => field.value)"),
            ",typed,,");
}

// The bridge's messages and replies are values of this process's script heap too. A team of threads that
// collected it would each take a heap of its own from the C library, and keep its free room, as they come
// and go.
TEST_F(PageRuntime, ThisProcessCollectsItsScriptValuesWithoutATeamOfThreads) {
  g_autoptr(JSCContext) context = jsc_context_new();
  // Each round drops its 200,000 objects when `made` goes out of scope, so the rounds leave enough
  // behind to make the engine collect.
  for (int round = 0; round < 20; ++round) {
    g_autoptr(JSCValue) made =
        jsc_context_evaluate(context, "Array.from({ length: 200000 }, (_, i) => ({ i, text: `${i}` }))", -1);
  }
  EXPECT_THAT(test::threads_named("HeapHelper"), testing::IsEmpty());
}

}  // namespace
