// The restore page: a wallet from its recovery phrase.
(function () {
  "use strict";

  class Component extends DCLogic {
    // Unlike `busy`, which blanks the secret fields, this also covers the check of the birthday.
    submitting = false;

    async restore() {
      if (this.submitting) return;
      this.submitting = true;
      const birthday = document.getElementById("birthday").value.trim() || null;
      try {
        // Checked before the secret fields are taken, so that a bad height costs nothing typed.
        await api("restore_check_birthday", { birthday });
        const restored = api("restore_wallet", {
          phrase: takeField("phrase"),
          passphrase: takeField("pass"),
          confirm: takeField("pass2"),
          birthday,
        });
        this.setState({ busy: true, err: "" });
        await restored;
        go("wallet.html");
      } catch (error) {
        this.submitting = false;
        this.setState({ busy: false, err: error.message });
      }
    }

    renderVals() {
      return {
        ...this.state,
        badge: BADGE,
        submitLabel: this.state.busy ? "RESTORING…" : "RESTORE WALLET",
        submit: () => this.restore(),
        back: () => {
          wipeFields();
          go("welcome.html");
        },
      };
    }
  }

  mountDC({ Component: Component });
})();
