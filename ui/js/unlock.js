// The unlock page: opens the wallet file with its passphrase.
(function () {
  "use strict";

  function leaveFor(page) {
    wipeFields();
    go(page);
  }

  class Component extends DCLogic {
    async unlock() {
      const needsBackup = api("unlock", { passphrase: takeField("pass") });
      this.setState({ busy: true, err: "" });
      try {
        go((await needsBackup) ? "seed.html" : "wallet.html");
      } catch (error) {
        this.setState({ busy: false, err: error.message });
      }
    }

    renderVals() {
      return {
        ...this.state,
        badge: BADGE,
        submit: () => this.unlock(),
        submitOnEnter: (event) => {
          if (event.key === "Enter" && !this.state.busy) this.unlock();
        },
        back: () => leaveFor("index.html"),
        openSettings: () => leaveFor("settings.html?from=unlock"),
      };
    }
  }

  mountDC({ Component: Component });
})();
