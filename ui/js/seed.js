// The backup page: shows a new wallet's recovery phrase, once.
(function () {
  "use strict";

  const USUAL_WORD_COUNT = 24;
  const HIDDEN_NOTE = "Words hidden. Make sure nobody can see your screen, then show them again.";

  // Kept out of the component's state, so that there is one place to forget them.
  let words = null;

  function forgetWords() {
    words?.fill("");
    words = null;
  }

  class Component extends DCLogic {
    async mounted() {
      try {
        words = await api("onboard_reveal");
        this.setState({ loaded: true, shown: true });
      } catch (error) {
        this.setState({ err: error.message });
      }
    }

    async startOver() {
      try {
        await api("onboard_discard");
        go("index.html");
      } catch (error) {
        this.setState({ err: error.message });
      }
    }

    renderVals() {
      const { loaded, shown, err } = this.state;
      return {
        count: words?.length ?? USUAL_WORD_COUNT,
        cells: shown && words?.map((word, index) => ({ position: index + 1, word })),
        covered: !shown,
        coverText: err || (loaded ? HIDDEN_NOTE : "Loading…"),
        coverClass: err ? "error" : "muted",
        loaded,
        waiting: !loaded,
        failed: !loaded && err,
        toggleLabel: shown ? "Hide words" : "Show words",
        toggle: () => this.setState({ shown: !shown }),
        startOver: () => this.startOver(),
        back: () => {
          forgetWords();
          const leave = () => go("index.html");
          api("onboard_discard").then(leave, leave);
        },
        next: () => {
          forgetWords();
          go("verify.html");
        },
      };
    }
  }

  addEventListener("pagehide", forgetWords);
  mountDC({ Component: Component });
})();
