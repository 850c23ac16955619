// The check of the backup. The page never learns the right words: it sends the picks and shows the verdict.
(function () {
  "use strict";

  class Component extends DCLogic {
    mounted() {
      this.ask("");
    }

    async ask(msg) {
      try {
        this.setState({ qs: await api("onboard_challenge"), picks: {}, busy: false, msg });
      } catch (error) {
        this.setState({ qs: [], busy: false, err: error.message });
      }
    }

    pick(n, word) {
      this.setState(({ picks }) => ({ picks: { ...picks, [n]: word }, msg: "", err: "" }));
    }

    async verify() {
      const answers = this.state.qs.map(({ n }) => ({ n, w: this.state.picks[n] }));
      this.setState({ busy: true, msg: "", err: "" });
      try {
        if (await api("onboard_verify", { answers })) {
          this.setState({ done: true, msg: "All three match. Your backup works." });
          go("wallet.html");
        } else {
          this.ask("That doesn’t match your phrase. Check the paper and try these.");
        }
      } catch (error) {
        this.setState({ busy: false, err: error.message });
      }
    }

    renderVals() {
      const { qs = [], picks, busy, msg, err, done } = this.state;
      const option = (n, word) => ({
        word,
        picked: String(picks[n] === word),
        pick: () => this.pick(n, word),
      });
      return {
        questions: qs.map(({ n, opts }) => ({ n, options: opts.map((word) => option(n, word)) })),
        message: err || msg,
        messageClass: done ? "accent" : "error",
        notReady: busy || qs.length === 0 || qs.some(({ n }) => !picks[n]),
        submit: () => this.verify(),
        back: () => {
          const leave = () => go("index.html");
          api("onboard_discard").then(leave, leave);
        },
      };
    }
  }

  mountDC({ Component: Component });
})();
