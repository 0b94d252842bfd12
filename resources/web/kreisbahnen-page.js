'use strict';
// The page round the program: it loads Kreisbahnen through Qt's loader, shows how far the download
// has got, says in German why the program cannot run where it cannot, shows the page that "Ende"
// leaves, and hands the browser's screen readers what the program tells them, since they see
// nothing of the pixels in the canvas.
(function () {
    // Filled in when the page is put together beside the build (tools/web/assemble_page.sh).
    const wasmBytes = Number('@WASM_BYTES@');

    const texts = {
        loading: 'Kreisbahnen wird geladen …',
        loadingShare: (percent) => `Kreisbahnen wird geladen … ${percent} %`,
        loadingMegabytes: (mb) => `Kreisbahnen wird geladen … ${mb} MB`,
        preparing: 'Kreisbahnen wird gestartet …',
        fromFolder: 'Kreisbahnen läuft nicht direkt aus einem Ordner. Bitte legen Sie den Ordner auf einen Webserver '
            + 'und öffnen Sie die Seite über dessen Adresse.',
        noWebAssembly: 'Dieser Browser kann Kreisbahnen nicht ausführen, weil er kein WebAssembly kennt. Bitte öffnen '
            + 'Sie die Seite in einem aktuellen Browser wie Safari, Chrome, Edge oder Firefox.',
        noWebGL: 'Dieser Browser kann Kreisbahnen nicht ausführen, weil WebGL ausgeschaltet oder nicht verfügbar ist. '
            + 'Bitte schalten Sie WebGL ein oder öffnen Sie die Seite in einem anderen Browser.',
        loadFailed: 'Kreisbahnen konnte nicht geladen werden. Bitte prüfen Sie die Verbindung und laden Sie die Seite '
            + 'neu.',
        crashed: 'Kreisbahnen wurde unerwartet beendet. Bitte laden Sie die Seite neu.',
    };

    const byId = (id) => document.getElementById(id);
    const canvas = byId('qtcanvas');

    // At most one note lies over the canvas; none once the program runs.
    function showNote(id) {
        for (const note of ['laden', 'fehler', 'beendet'])
            byId(note).hidden = note !== id;
    }

    function fail(text) {
        byId('fehlertext').textContent = text;
        showNote('fehler');
        canvas.hidden = true;
        byId('nochmal').focus();
    }

    function showLoading(text, share) {
        byId('ladestand').textContent = text;
        const bar = byId('ladebalken');
        if (share === undefined)
            bar.removeAttribute('value');
        else
            bar.value = share;
    }

    // Qt's loader reports only "downloading" and "compiling": the bytes of the program's one large
    // file are counted on their way to the compiler instead.
    function countProgramDownload() {
        const pageFetch = window.fetch.bind(window);
        window.fetch = function (resource, init) {
            const answer = pageFetch(resource, init);
            const url = typeof resource === 'string' ? resource : resource.url;
            if (!/kreisbahnen\.wasm$/.test(url) || typeof ReadableStream !== 'function')
                return answer;
            return answer.then((response) => {
                if (!response.ok || !response.body)
                    return response;
                const reader = response.body.getReader();
                let received = 0;
                const counted = new ReadableStream({
                    async pull(controller) {
                        const { done, value } = await reader.read();
                        if (done) {
                            showLoading(texts.preparing);
                            controller.close();
                            return;
                        }
                        received += value.byteLength;
                        if (wasmBytes > 0) {
                            const percent = Math.min(100, Math.floor((100 * received) / wasmBytes));
                            showLoading(texts.loadingShare(percent), percent);
                        } else {
                            showLoading(texts.loadingMegabytes((received / 1e6).toFixed(1).replace('.', ',')));
                        }
                        controller.enqueue(value);
                    },
                    cancel(reason) { return reader.cancel(reason); },
                });
                return new Response(counted, { status: response.status, statusText: response.statusText,
                                               headers: response.headers });
            });
        };
    }

    // The program's announcements: each a paragraph of its own, so that the same period flown twice
    // is heard twice; the last few stay for reading back.
    window.kreisbahnenSay = function (text) {
        const region = byId('ansage');
        const line = document.createElement('p');
        line.textContent = text;
        region.append(line);
        while (region.childElementCount > 5)
            region.firstElementChild.remove();
    };

    // The error box's sentence, spoken at once, as the box appears.
    window.kreisbahnenAlert = function (text) {
        const line = document.createElement('p');
        line.textContent = text;
        byId('fehlermeldung').replaceChildren(line);
    };

    // "Ende" closes the program's window; the page then says so and offers a fresh start.
    window.kreisbahnenEnded = function () {
        canvas.hidden = true;
        byId('ansage').replaceChildren();
        byId('fehlermeldung').replaceChildren();
        showNote('beendet');
        byId('beendet').querySelector('h1').focus();
    };

    // The controls' counterparts for screen readers: elements inside the canvas, which browsers
    // expose as the canvas's own content, one per control the program reports, with its name, role
    // and value. The keys stay with the canvas, where Qt reads them; the counterpart of the control
    // with Qt's focus is the canvas's active descendant, which a screen reader follows.
    const counterparts = new Map();
    const counterpartId = (id) => `steuerelement-${id}`;

    window.kreisbahnenMirror = function (id, parentId, role, name, description, value, state, place) {
        let element = counterparts.get(id);
        if (!element) {
            element = document.createElement('div');
            element.id = counterpartId(id);
            element.setAttribute('contenteditable', 'false');
            counterparts.set(id, element);
        }
        const parent = counterparts.get(parentId) || canvas;
        if (element.parentNode !== parent)
            parent.append(element);
        element.setAttribute('role', role);
        element.setAttribute('aria-label', name);
        if (description)
            element.setAttribute('aria-description', description);
        else
            element.removeAttribute('aria-description');
        if (role === 'slider') {
            const [now, min, max] = value.split(' ');
            element.setAttribute('aria-valuenow', now);
            element.setAttribute('aria-valuemin', min);
            element.setAttribute('aria-valuemax', max);
        } else if (role === 'textbox') {
            element.textContent = value;
        }
        element.hidden = Boolean(state & 1);
        // Where Qt draws the control, in the canvas's pixels: for finding it by touch.
        element.dataset.place = place.join(' ');
        if (state & 2)
            element.setAttribute('aria-disabled', 'true');
        else
            element.removeAttribute('aria-disabled');
        if (role === 'textbox')
            element.setAttribute('aria-readonly', String(Boolean(state & 4)));
        if (role === 'checkbox' || role === 'menuitemcheckbox')
            element.setAttribute('aria-checked', String(Boolean(state & 8)));
    };

    window.kreisbahnenForget = function (id) {
        const element = counterparts.get(id);
        if (!element)
            return;
        counterparts.delete(id);
        for (const [childId, child] of counterparts) {
            if (element.contains(child))
                counterparts.delete(childId);
        }
        if (canvas.getAttribute('aria-activedescendant') && !canvas.querySelector(
                `#${canvas.getAttribute('aria-activedescendant')}`))
            canvas.removeAttribute('aria-activedescendant');
        element.remove();
    };

    window.kreisbahnenFocus = function (id) {
        if (counterparts.has(id))
            canvas.setAttribute('aria-activedescendant', counterpartId(id));
        else
            canvas.removeAttribute('aria-activedescendant');
    };

    function start() {
        byId('nochmal').addEventListener('click', () => location.reload());
        byId('neustart').addEventListener('click', () => location.reload());
        if (location.protocol === 'file:')
            return fail(texts.fromFolder);
        if (typeof WebAssembly !== 'object')
            return fail(texts.noWebAssembly);
        if (typeof QtLoader !== 'function')
            return fail(texts.loadFailed);

        // Offline once loaded: the service worker keeps the program's files. Browsers allow one only
        // over https or from this very machine; elsewhere the page simply loads from the server.
        if ('serviceWorker' in navigator && window.isSecureContext)
            navigator.serviceWorker.register('service-worker.js').catch(() => {});

        countProgramDownload();
        showLoading(texts.loading);
        const loader = QtLoader({
            canvasElements: [canvas],
            showLoader(state) {
                if (state === 'Compiling')
                    showLoading(texts.preparing);
            },
            showError() {
                if (!loader.webAssemblySupported)
                    fail(texts.noWebAssembly);
                else if (!loader.webGLSupported)
                    fail(texts.noWebGL);
                else
                    fail(texts.loadFailed);
            },
            showExit(crashed) {
                if (crashed)
                    fail(texts.crashed);
            },
            showCanvas() {
                showNote(null);
                byId('laden').removeAttribute('aria-busy');
                canvas.focus();
            },
        });
        window.qtLoader = loader;
        loader.loadEmscriptenModule('kreisbahnen');
    }

    start();
})();
