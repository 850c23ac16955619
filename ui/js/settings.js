// The settings page: the network, and how the wallet reaches a node of it.
(function () {
  "use strict";

  const MAX_PORT = 65535;

  /** Each network with its public node; stands in until `settings_get` has answered. */
  const NETS = [
    ["Mainnet", "https://mainnet-node.brimlet.invalid"],
    ["Testnet", "https://testnet-node.brimlet.invalid"],
    ["Regtest", ""],
  ];

  const NETWORK_NOTES = {
    Mainnet: "The Brimlet main network. This wallet is in beta: keep only small amounts in it.",
    Testnet: "The public Brimlet test network. Test coins have no value.",
    Regtest: "Regtest is for local testing against your own node only.",
  };

  const BACK_FROM_SETTINGS = new Map([
    ["wallet", "wallet.html"],
    ["unlock", "unlock.html"],
    ["welcome", "welcome.html"],
  ]);

  function nodeOptions(net, publicUrl) {
    const host = publicUrl.replace(/^https?:\/\//, "");
    const encrypted = publicUrl.startsWith("https://") ? " over an encrypted connection" : "";
    return [
      {
        mode: "Public",
        name: "Public node (easiest)",
        note: publicUrl
          ? `Nothing to install. The wallet talks to ${host}${encrypted}.`
          : `There is no public node for ${net}.`,
        disabled: !publicUrl,
      },
      {
        mode: "OwnNode",
        name: "My own node",
        note: "brimletd on this computer (127.0.0.1), with its cookie file. The most private.",
      },
      {
        mode: "Custom",
        name: "Custom node URL",
        note: "A node you trust elsewhere: https:// only (http:// only for 127.0.0.1).",
      },
    ];
  }

  /** The page's share of an answer of `settings_get`. */
  function choiceOf(view) {
    return {
      mode: view.nodeMode,
      port: String(view.rpcPort),
      cookie: view.cookiePath ?? "",
      url: view.customUrl ?? "",
      cb: view.allowUnshieldedCoinbase,
    };
  }

  function isPort(text) {
    return /^\d{1,5}$/.test(text) && Number(text) >= 1 && Number(text) <= MAX_PORT;
  }

  function refusalOf(mode, { port, url }) {
    if (mode === "OwnNode" && !isPort(port)) return "Port must be a number from 1 to 65535.";
    if (mode === "Custom" && !url) return "Enter the node’s address, starting with https://.";
    return "";
  }

  class Component extends DCLogic {
    get net() {
      return this.state.net ?? "Mainnet";
    }

    get nets() {
      return this.state.nets ?? NETS;
    }

    get publicUrl() {
      return this.nets.find(([name]) => name === this.net)?.[1] ?? "";
    }

    get mode() {
      const mode = this.state.mode ?? "Public";
      return mode === "Public" && !this.publicUrl ? "OwnNode" : mode;
    }

    async mounted() {
      try {
        const view = await api("settings_get");
        setNetwork(view.network);
        this.setState({ ...choiceOf(view), net: view.network, nets: view.networks, loaded: true });
      } catch (error) {
        this.setState({ msg: error.message, bad: true });
      }
    }

    async pickNetwork(net) {
      if (net === this.net) return;
      this.setState({ net, mode: null, port: "", cookie: "", url: "", cb: false, msg: "", fresh: true });
      try {
        const view = await api("settings_get", { network: net });
        if (view.network === this.net) this.setState({ ...choiceOf(view), fresh: true });
      } catch (error) {
        this.setState({ msg: error.message, bad: true });
      }
    }

    /** What the fields hold now; for those that the chosen mode hides, what they held last. */
    readFields() {
      const text = (id, last) => (document.getElementById(id)?.value ?? last ?? "").trim();
      return {
        port: text("port", this.state.port),
        cookie: text("cookie", this.state.cookie),
        url: text("nodeurl", this.state.url),
        cb: document.getElementById("cbspend")?.checked ?? Boolean(this.state.cb),
      };
    }

    pickMode(mode) {
      this.setState({ ...this.readFields(), mode, fresh: false, msg: "" });
    }

    async save() {
      const { net, mode } = this;
      const fields = this.readFields();
      const refusal = refusalOf(mode, fields);
      if (refusal) return this.setState({ ...fields, fresh: false, msg: refusal, bad: true });

      this.setState({ ...fields, mode, fresh: false, busy: true, msg: "Connecting…", bad: false });
      const settings = {
        network: net,
        nodeMode: mode,
        // A port that is hidden and unused must not get the other settings refused.
        rpcPort: isPort(fields.port) ? Number(fields.port) : 0,
        cookiePath: fields.cookie,
        customUrl: fields.url,
        allowUnshieldedCoinbase: fields.cb && net !== "Mainnet",
        publicUrl: "",
      };
      try {
        await api("settings_set", { settings });
        setNetwork(net);
        this.setState({}); // The badge changes now, however long the test takes.
        this.setState({ msg: await api("node_test"), busy: false, bad: false });
      } catch (error) {
        this.setState({ msg: error.message, busy: false, bad: true });
      }
    }

    renderVals() {
      const { net, mode } = this;
      return {
        ...this.state,
        badge: BADGE,
        networks: this.nets.map(([name]) => ({
          name,
          pressed: String(name === net),
          pick: () => this.pickNetwork(name),
        })),
        networkNote: NETWORK_NOTES[net],
        options: nodeOptions(net, this.publicUrl).map((option) => ({
          ...option,
          id: `mode-${option.mode.toLowerCase()}`,
          checked: String(option.mode === mode),
          pick: () => this.pickMode(option.mode),
        })),
        isOwnNode: mode === "OwnNode",
        isOthersNode: mode !== "OwnNode",
        isCustom: mode === "Custom",
        hasDebugOption: net !== "Mainnet",
        messageClass: this.state.bad ? "error" : "accent",
        cannotSave: this.state.busy || !this.state.loaded,
        save: () => this.save(),
        back: () =>
          go(BACK_FROM_SETTINGS.get(new URLSearchParams(location.search).get("from")) ?? "index.html"),
      };
    }
  }

  mountDC({ Component: Component });
})();
