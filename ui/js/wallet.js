// The wallet page. It keeps no wallet data of its own and computes no amount: it polls the overview, calls
// the commands of the screen that is shown, and draws what they answer.
(function () {
  "use strict";

  const ACCENT = "#F26822";
  const POLL_MS = 2000;
  const LOCKED = "The wallet is locked.";
  const NO_AMOUNT = "—";

  const T_ADDR = /^(nm|n2|N1|N3)[1-9A-HJ-NP-Za-km-z]{30,}$/;
  const T_REFUSED =
    "Payments are shielded: pay a unified (nu…) or Sapling address. " +
    "Transparent addresses only receive mined coins.";
  const T_REFUSED_NU2 =
    "Payments are shielded: pay a unified (nu…) address. Transparent addresses only receive mined coins.";

  /** The screens that have a tab, in the order of the side bar. */
  const SCREENS = {
    overview: { tab: "Overview", title: "Overview" },
    send: { tab: "Send", title: "Send BLT" },
    receive: { tab: "Receive", title: "Receive BLT" },
    history: { tab: "History", title: "History" },
    import: { tab: "Import key", title: "Import key" },
  };

  /** The kinds of payment. Each starts on its `home` screen, and returns there when cancelled or refused. */
  const KINDS = {
    send: { home: "send", heading: "Confirm send", button: "Confirm and send" },
    sweep: {
      home: "import",
      heading: "Confirm sweep of imported key",
      button: "Confirm and sweep",
      lead: () =>
        "This moves only the imported key’s spendable coins to your own address below, which your " +
        "recovery phrase backs up. Mined coins that must be shielded first are not included; use Shield " +
        "for those.",
    },
    ishield: {
      home: "import",
      heading: "Confirm shielding of imported key",
      button: "Confirm and shield",
      lead: (pool) =>
        "This moves only the imported key’s coins, mined ones included, into your own shielded " +
        `(${pool === "orchard" ? "Orchard" : "Sapling"}) address below. Signing builds a zero-knowledge ` +
        "proof; the first time, the wallet may download and check the Sapling parameters (about 50 MB).",
    },
    shield: {
      home: "overview",
      title: "Shield funds",
      heading: "Confirm shielding",
      button: "Confirm and shield",
      lead: (pool) =>
        "This moves your mature mined coins and spendable transparent coins into your own shielded " +
        (pool === "sapling"
          ? "(Sapling) address below: Orchard starts at the network upgrade NU1, and until then the wallet " +
            "shields into Sapling."
          : "(Orchard) address below.") +
        " Signing builds a zero-knowledge proof, which can take a while.",
    },
    move: {
      home: "overview",
      title: "Move to Orchard",
      heading: "Confirm move to Orchard",
      button: "Confirm and move",
      lead: () =>
        "This moves your Sapling funds, up to 150 notes per transaction, into your own Orchard address " +
        "below; if more are left, Move Sapling to Orchard stays on the overview for the rest. From NU2 the " +
        "testnet is Orchard only and Sapling funds can no longer be spent. Signing builds a zero-knowledge " +
        "proof, which can take a while.",
    },
  };

  /** The key of the state in which each home screen shows a failure. */
  const ERROR_KEYS = { overview: "actErr", send: "sendErr", import: "importErr" };

  const ROW_ICONS = { coinbase: "◆", in: "↓", self: "↻", out: "↑" };
  const DATE_FORMAT = new Intl.DateTimeFormat(undefined, { dateStyle: "medium", timeStyle: "short" });

  function when({ height, time, confirmations }) {
    if (height === null) return "Unconfirmed";
    const depth = `${confirmations} ${confirmations === 1 ? "confirmation" : "confirmations"}`;
    return time === null ? depth : `${DATE_FORMAT.format(time * 1000)} · ${depth}`;
  }

  function styleRow(row) {
    const incoming = row.dir === "in" || row.dir === "coinbase";
    return {
      ...row,
      icon: ROW_ICONS[row.dir] ?? ROW_ICONS.out,
      iconColor: incoming ? ACCENT : "#D9D9D9",
      amountColor: incoming ? ACCENT : "#FFFFFF",
      when: when(row),
    };
  }

  /** A list of transactions; `rows` is undefined until they have come. */
  function activityList(rows, scanNote) {
    if (!rows) return { emptyText: "Loading…" };
    if (rows.length > 0) return { rows: rows.map(styleRow) };
    return { emptyText: scanNote ? "No transactions found yet." : "No transactions yet." };
  }

  function networkBadge(network, saplingAllowed) {
    if (network === "Regtest") return `Regtest · ${saplingAllowed ? "Sapling and Orchard" : "Orchard"}`;
    return network === "Mainnet" || saplingAllowed ? badgeFor(network) : "Testnet beta · Orchard";
  }

  function syncColor({ ok, label }) {
    if (ok) return ACCENT;
    return /offline|unreachable|busy|Wrong|problem/.test(label) ? "#E8543A" : "#8C8C8C";
  }

  function recipientHint(saplingAllowed, shieldedOnly) {
    if (!saplingAllowed) return "Unified (nu…) address";
    return shieldedOnly ? "Unified (nu…) or Sapling address" : "Unified, Sapling or transparent address";
  }

  function privacyText(fromShielded, saplingAllowed, shieldedOnly) {
    if (fromShielded) {
      const hidden = saplingAllowed
        ? "(Sapling and Orchard) hides the sender and amount. To a unified or Sapling address the receiver " +
          "is hidden too."
        : "(Orchard) hides the sender, the receiver and the amount.";
      return (
        `Paying from your shielded balance ${hidden} ` +
        "Signing builds a proof and can take a while the first time."
      );
    }
    if (shieldedOnly) {
      return (
        `Paying from your transparent balance into a unified${saplingAllowed ? " or Sapling" : ""} ` +
        "address: the sender and amount are public on chain, the receiver is hidden. The change goes to " +
        "your shielded balance."
      );
    }
    return (
      "Paying from your transparent balance: the sender and amount are public on chain. Sending to a " +
      "unified or Sapling address hides the receiver."
    );
  }

  function qrCode(payload) {
    const { size = 1, qr = "" } = payload ?? {};
    const place = ({ index }) => ({ x: index % size, y: Math.floor(index / size) });
    return { size, darkModules: Array.from(qr.matchAll(/1/g), place) };
  }

  class Component extends DCLogic {
    get screen() {
      return this.state.screen ?? "overview";
    }

    get kind() {
      return KINDS[this.state.confirmKind || "send"];
    }

    get saplingAllowed() {
      return this.state.ov?.saplingAllowed ?? true;
    }

    // Polling

    mounted() {
      this.setState({ screen: "overview" });
      this.refresh();
      setInterval(() => this.state.busy || this.refresh(), POLL_MS);
    }

    /** Renders only when `patch` is news: a render drops the selected text and a click that is half made. */
    setPolled(patch) {
      const differs = ([key, value]) => JSON.stringify(value) !== JSON.stringify(this.state[key]);
      if (Object.entries(patch).some(differs)) this.setState(patch);
    }

    async refresh() {
      const overview = api("wallet_overview");
      if (this.screen === "history") this.loadHistory();
      try {
        this.setPolled({ ov: await overview, ovErr: "" });
      } catch (error) {
        if (error.message === LOCKED) go("index.html");
        else this.setPolled({ ovErr: error.message });
      }
    }

    async loadHistory() {
      try {
        const { rows, note } = await api("wallet_history");
        this.setPolled({ history: rows, historyNote: note });
      } catch (error) {
        this.setPolled({ actErr: error.message });
      }
    }

    // The frame

    show(screen) {
      this.dropPreview();
      this.setState({
        screen,
        actErr: "",
        preview: null,
        confirmKind: "",
        imported: "",
        sendErr: "",
        importErr: "",
        txid: "",
      });
      if (screen === "receive" && !this.state.recv) this.loadAddress(false);
      if (screen === "history") this.loadHistory();
    }

    dropPreview() {
      if (this.state.preview) api("send_cancel", { id: this.state.preview.id }).catch(() => {});
    }

    openSettings() {
      this.dropPreview();
      go("settings.html?from=wallet");
    }

    async retry() {
      this.setState({ retrying: true, actErr: "" });
      try {
        await api("node_retry");
        this.setState({ retrying: false });
        this.refresh();
      } catch (error) {
        this.setState({ retrying: false, actErr: error.message });
      }
    }

    async rescan() {
      this.setState({ rescanning: true, actErr: "" });
      try {
        this.setState({ notice: await api("wallet_rescan"), rescanning: false });
        this.refresh();
      } catch (error) {
        this.setState({ notice: "", rescanning: false, actErr: error.message });
      }
    }

    lockNow() {
      this.setState({ locking: true });
      this.dropPreview();
      const leave = () => go("index.html");
      api("lock_wallet").then(leave, leave);
    }

    // Payments

    /** Asks for a preview of the kind `confirmKind` and opens the confirmation screen with it. */
    async review(confirmKind, cmd, args) {
      const errorKey = ERROR_KEYS[KINDS[confirmKind].home];
      this.setState({ busy: true, [errorKey]: "" });
      try {
        const preview = await api(cmd, args);
        this.setState({ busy: false, preview, confirmKind, imported: args?.from, screen: "confirm" });
      } catch (error) {
        this.setState({ busy: false, [errorKey]: error.message });
      }
    }

    shield() {
      this.review("shield", "shield_preview");
    }

    moveToOrchard() {
      this.review("move", "move_to_orchard_preview");
    }

    /** What can be said against a payment without asking the wallet. */
    refusalOf({ to, amount }) {
      if (!to) return "Enter an address to send to.";
      if (this.state.ov?.shieldedOnly && T_ADDR.test(to))
        return this.saplingAllowed ? T_REFUSED : T_REFUSED_NU2;
      return amount === "" ? "Enter an amount." : "";
    }

    preview(max) {
      const typed = (id) => document.getElementById(id).value;
      const req = {
        to: typed("to").trim(),
        amount: max ? null : typed("amt").trim(),
        max,
        memo: typed("memo") || null,
        fromShielded: this.state.source === "shielded",
      };
      const sendErr = this.refusalOf(req);
      if (sendErr) return this.setState({ sendErr });
      this.setState({ formTo: req.to, formAmt: req.amount ?? "" });
      this.review("send", "send_preview", { req });
    }

    async confirmSend() {
      // Taken now: the tabs stay usable while the payment is proved, and a change of screen forgets both.
      const { preview, confirmKind } = this.state;
      const { home } = this.kind;
      this.setState({ busy: true, sendErr: "" });
      try {
        const txid = await api("send_confirm", { id: preview.id });
        this.setState({
          busy: false,
          preview: null,
          screen: "sent",
          confirmKind,
          txid,
          formTo: "",
          formAmt: "",
        });
        this.refresh();
      } catch (error) {
        // The preview is used up either way, so there is nothing to cancel.
        this.setState({ busy: false, preview: null, screen: home, [ERROR_KEYS[home]]: error.message });
      }
    }

    // Receiving

    /** Loads the addresses: as they are (false), with a new transparent one (true) or unified one ("u"). */
    async loadAddress(fresh) {
      if (fresh === "u") return this.renewShieldedAddresses();
      this.loadShielded("unified", "receive_unified_address", { unified: null });
      this.loadShielded("sapling", "receive_shielded_address", { sapling: null });
      this.setState({ busy: true, recvErr: "", copied: false });
      try {
        this.setState({ recv: await api(fresh ? "receive_new_address" : "receive_address"), busy: false });
      } catch (error) {
        this.setState({ recvErr: error.message, busy: false });
      }
    }

    async loadShielded(key, cmd, onFailure) {
      try {
        this.setState({ [key]: await api(cmd), [`${key}Err`]: "" });
      } catch (error) {
        this.setState({ ...onFailure, [`${key}Err`]: error.message });
      }
    }

    async renewShieldedAddresses() {
      this.setState({ busy: true });
      try {
        const unified = await api("receive_new_unified_address");
        this.setState({ busy: false, unified, unifiedErr: "", ucopied: false, zcopied: false });
        // Both addresses are taken at one diversifier index, which has just moved.
        this.loadShielded("sapling", "receive_shielded_address");
      } catch (error) {
        this.setState({ busy: false, unifiedErr: error.message });
      }
    }

    async copy(key, mark) {
      try {
        await navigator.clipboard.writeText(this.state[key].addr);
        this.setState({ [mark]: true });
      } catch {
        this.setState({ [`${key}Err`]: "Could not reach the clipboard. Select the address and copy it." });
      }
    }

    // Importing

    async importKey() {
      const blank = !document.getElementById("wif").value.trim();
      const wif = takeField("wif");
      if (blank) return this.setState({ importErr: "Paste a private key first." });
      this.setState({ busy: true, importErr: "" });
      const address = api("import_key", { wif });
      try {
        this.setState({ importedKey: await address, busy: false, importErr: "" });
        this.refresh();
      } catch (error) {
        this.setState({ busy: false, importErr: error.message });
      }
    }

    importMove(shield) {
      const args = { from: this.state.importedKey };
      if (shield) this.review("ishield", "import_shield_preview", args);
      else this.review("sweep", "import_sweep_preview", args);
    }

    // The template's holes

    renderVals() {
      const screenVals = {
        overview: this.overviewVals,
        send: this.sendVals,
        confirm: this.confirmVals,
        sent: this.sentVals,
        receive: this.receiveVals,
        history: this.historyVals,
        import: this.importVals,
      }[this.screen];
      return { ...this.state, ...this.frameVals(), ...screenVals.call(this) };
    }

    frameVals() {
      const { ov, actErr, ovErr, rescanning, locking } = this.state;
      const paying = !(this.screen in SCREENS);
      const current = paying ? this.kind.home : this.screen;
      const tabs = Object.entries(SCREENS).map(([screen, { tab }]) => ({
        label: tab,
        current: screen === current ? "page" : "false",
        open: () => this.show(screen),
      }));
      const sync = ov?.sync ?? { label: "Connecting…" };
      return {
        tabs,
        title: (paying && this.kind.title) || SCREENS[current].title,
        saplingAllowed: this.saplingAllowed,
        badge: networkBadge(ov?.network, this.saplingAllowed),
        banner: actErr || ovErr,
        sync: { ...sync, color: syncColor(sync) },
        rescanLabel: rescanning ? "Rescanning…" : "Rescan",
        lockLabel: locking ? "Locking…" : "Lock wallet",
        openSettings: () => this.openSettings(),
        retry: () => this.retry(),
        rescan: () => this.rescan(),
        lockNow: () => this.lockNow(),
      };
    }

    overviewVals() {
      const { ov, busy } = this.state;
      const amount = (name) => {
        const text = ov?.[name] ?? NO_AMOUNT;
        return { text, digits: text.split(" ")[0].length };
      };
      return {
        isOverview: true,
        total: amount("total"),
        spendable: ov && `${ov.spendable} spendable now`,
        shieldedTotal: amount("shieldedTotal"),
        saplingBalance: amount("shielded"),
        orchardBalance: amount("orchard"),
        transparentBalance: amount("transparent"),
        transparentTitle: ov?.shieldedOnly ? "Transparent, to shield" : "Transparent",
        cannotShield: busy || !ov?.shieldable,
        list: activityList(ov?.activity, ov?.scanNote),
        goSend: () => this.show("send"),
        goReceive: () => this.show("receive"),
        shield: () => this.shield(),
        moveToOrchard: () => this.moveToOrchard(),
      };
    }

    sendVals() {
      const { ov, source } = this.state;
      const fromShielded = source === "shielded";
      const pools = this.saplingAllowed ? "Sapling and Orchard" : "Orchard";
      const available = () =>
        fromShielded
          ? `${ov.shieldedTotal} shielded spendable (${pools})`
          : `${ov.spendable} transparent spendable`;
      const choice = (name) => ({
        pressed: String((source ?? "transparent") === name),
        pick: () => this.setState({ source: name, sendErr: "" }),
      });
      return {
        isSendForm: true,
        transparentSource: choice("transparent"),
        shieldedSource: choice("shielded"),
        recipientHint: recipientHint(this.saplingAllowed, ov?.shieldedOnly),
        available: ov && available(),
        privacyMark: fromShielded ? "filled" : "",
        privacyTitle: fromShielded ? "Shielded" : "Transparent",
        privacyText: privacyText(fromShielded, this.saplingAllowed, ov?.shieldedOnly),
        reviewSend: () => this.preview(false),
        reviewMax: () => this.preview(true),
      };
    }

    confirmVals() {
      const { preview } = this.state;
      const { kind } = this;
      const isSend = kind === KINDS.send;
      return {
        isSendConfirm: Boolean(preview),
        kind,
        lead: kind.lead?.(preview?.own_pool),
        toLabel: isSend ? "TO" : "TO YOUR ADDRESS",
        totalLabel: isSend ? "Total leaving wallet" : "Total from inputs",
        spendsNotes: Number(preview?.notes) > 0,
        confirmSend: () => this.confirmSend(),
        cancelSend: () => this.show(kind.home),
      };
    }

    sentVals() {
      return {
        isSendDone: true,
        goOverview: () => {
          this.show("overview");
          this.refresh();
        },
      };
    }

    receiveVals() {
      const address = (key, mark) => ({
        ...qrCode(this.state[key]),
        missing: !this.state[key],
        copyLabel: this.state[mark] ? "Copied" : "Copy address",
      });
      const miningOnly = this.state.ov?.shieldedOnly;
      return {
        isReceive: true,
        uAddr: address("unified", "ucopied"),
        zAddr: address("sapling", "zcopied"),
        tAddr: address("recv", "copied"),
        transparentHeading: miningOnly ? "Your mining address (transparent)" : "Your transparent address",
        transparentNote: miningOnly
          ? "Only for mined coins: payments to transparent addresses are not allowed on this network. " +
            "Shield mined coins (Overview, Shield it) before spending them."
          : "Everything sent to a transparent address is public on chain: amount, sender and this address.",
        copyUAddr: () => this.copy("unified", "ucopied"),
        copyZAddr: () => this.copy("sapling", "zcopied"),
        copyAddr: () => this.copy("recv", "copied"),
        newUnifiedAddress: () => this.loadAddress("u"),
        newAddress: () => this.loadAddress(true),
      };
    }

    historyVals() {
      return { isHistory: true, list: activityList(this.state.history, this.state.historyNote) };
    }

    importVals() {
      return {
        isImport: true,
        importLabel: this.state.busy ? "Checking…" : "Import and review",
        importKey: () => this.importKey(),
        sweepImported: () => this.importMove(false),
        shieldImported: () => this.importMove(true),
      };
    }
  }

  mountDC({ Component: Component });
})();
