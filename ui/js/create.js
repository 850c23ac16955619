// The first step of a new wallet: its passphrase. The rules for it are the command's.
(function () {
  "use strict";

  class Component extends DCLogic {
    async create() {
      const created = api("onboard_new", { passphrase: takeField("pass"), confirm: takeField("pass2") });
      this.setState({ busy: true, err: "" });
      try {
        await created;
        go("seed.html");
      } catch (error) {
        this.setState({ busy: false, err: error.message });
      }
    }

    renderVals() {
      return {
        ...this.state,
        badge: BADGE,
        submitLabel: this.state.busy ? "CREATING…" : "CONTINUE",
        submit: () => this.create(),
        back: () => {
          wipeFields();
          go("welcome.html");
        },
      };
    }
  }

  mountDC({ Component: Component });
})();
