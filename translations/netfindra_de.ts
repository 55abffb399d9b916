<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>AddressRangeTexts</name>
    <message>
        <source>only %1 of the %2 devices fit from %3 to the end of %4/%5, passing over the addresses in use</source>
        <translation>nur %1 der %2 Geräte passen von %3 bis zum Ende von %4/%5, wenn belegte Adressen übersprungen werden</translation>
    </message>
</context>
<context>
    <name>ClauseTexts</name>
    <message numerus="yes">
        <source>… (%n bytes)</source>
        <translation>
            <numerusform>… (%n Byte)</numerusform>
            <numerusform>… (%n Bytes)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Cli</name>
    <message>
        <source>refused, nothing sent: %1</source>
        <translation>abgelehnt, nichts gesendet: %1</translation>
    </message>
    <message>
        <source> (--force sends them all the same)</source>
        <translation> (--force sendet sie trotzdem)</translation>
    </message>
</context>
<context>
    <name>Columns</name>
    <message>
        <source>Production</source>
        <translation>Produkt</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP-Adresse</translation>
    </message>
    <message>
        <source>Netmask</source>
        <translation>Netzmaske</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>HttpOpen</source>
        <translation>HTTP offen</translation>
    </message>
    <message>
        <source>HttpPort</source>
        <translation>HTTP-Port</translation>
    </message>
    <message>
        <source>HttpsOpen</source>
        <translation>HTTPS offen</translation>
    </message>
    <message>
        <source>HttpsPort</source>
        <translation>HTTPS-Port</translation>
    </message>
    <message>
        <source>NetMask</source>
        <translation>Netzmaske</translation>
    </message>
    <message>
        <source>GateWay</source>
        <translation>Gateway</translation>
    </message>
</context>
<context>
    <name>CommandLineTexts</name>
    <message>
        <source>--format wants %1, not &apos;%2&apos;</source>
        <translation>--format erwartet %1, nicht „%2“</translation>
    </message>
    <message>
        <source>table or json</source>
        <translation>table oder json</translation>
    </message>
    <message>
        <source>table, csv, json or jsonl</source>
        <translation>table, csv, json oder jsonl</translation>
    </message>
    <message>
        <source>--%1 wants seconds from %2 to %3, not &apos;%4&apos;</source>
        <translation>--%1 erwartet Sekunden von %2 bis %3, nicht „%4“</translation>
    </message>
    <message>
        <source>Usage: netfindra-cli %1

</source>
        <translation>Aufruf: netfindra-cli %1

</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>unerwartetes Argument „%1“</translation>
    </message>
    <message>
        <source>--%1 is given more than once</source>
        <translation>--%1 ist mehr als einmal angegeben</translation>
    </message>
    <message>
        <source>--%1 is required</source>
        <translation>--%1 fehlt</translation>
    </message>
    <message>
        <source>--%1 wants a value, not an empty text</source>
        <translation>--%1 erwartet einen Wert, keinen leeren Text</translation>
    </message>
    <message>
        <source>--format wants table, csv or jsonl for watch, not &apos;json&apos;</source>
        <translation>--format erwartet für watch table, csv oder jsonl, nicht „json“</translation>
    </message>
    <message>
        <source>--restore goes with --from and a file of results</source>
        <translation>--restore geht nur mit --from und einer Ergebnisdatei</translation>
    </message>
    <message>
        <source>--%1 goes with one device, not with --from</source>
        <translation>--%1 gilt für ein einzelnes Gerät, nicht mit --from</translation>
    </message>
    <message>
        <source>a command is needed: adapters, search, configure, diff or watch (see --help)</source>
        <translation>ein Befehl fehlt: adapters, search, configure, diff oder watch (siehe --help)</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;: adapters, search, configure, diff or watch</source>
        <translation>unbekannter Befehl „%1“: adapters, search, configure, diff oder watch</translation>
    </message>
    <message>
        <source>refused, nothing sent: %1</source>
        <translation>abgelehnt, nichts gesendet: %1</translation>
    </message>
    <message>
        <source>table, csv, json or jsonl (default: table on a terminal, else jsonl).</source>
        <translation>table, csv, json oder jsonl (Vorgabe: table im Terminal, sonst jsonl).</translation>
    </message>
    <message>
        <source>table or json (default: table on a terminal, else json).</source>
        <translation>table oder json (Vorgabe: table im Terminal, sonst json).</translation>
    </message>
    <message>
        <source>The adapter to use: its name (see &apos;adapters&apos;), one of its IPv4 addresses, or &apos;all&apos; for every adapter with an IPv4 address.</source>
        <translation>Der Adapter: sein Name (siehe „adapters“), eine seiner IPv4-Adressen oder „all“ für jeden Adapter mit IPv4-Adresse.</translation>
    </message>
    <message>
        <source>Show this help.</source>
        <translation>Diese Hilfe zeigen.</translation>
    </message>
    <message>
        <source>json, text or both (default).</source>
        <translation>json, text oder both (Vorgabe).</translation>
    </message>
    <message>
        <source>Print how the devices found differ from this inventory (as diff does) rather than the devices.</source>
        <translation>Statt der Geräte ausgeben, wie die gefundenen Geräte von diesem Bestand abweichen (wie diff).</translation>
    </message>
    <message>
        <source>An inventory: what search printed or the window exported, as CSV, JSON or JSON lines.</source>
        <translation>Ein Bestand: was search ausgegeben oder das Fenster exportiert hat, als CSV, JSON oder JSON Lines.</translation>
    </message>
    <message>
        <source>Another, to compare with the first.</source>
        <translation>Ein zweiter, der mit dem ersten verglichen wird.</translation>
    </message>
    <message>
        <source>The devices that did not change too, as &apos;same&apos;.</source>
        <translation>Auch die unveränderten Geräte, als „same“.</translation>
    </message>
    <message>
        <source>Seconds between two searches, 0.2 to 3600 (default 5).</source>
        <translation>Sekunden zwischen zwei Suchen, 0.2 bis 3600 (Vorgabe 5).</translation>
    </message>
    <message>
        <source>Searches without an answer after which a device is gone, 1 to 1000 (default 3).</source>
        <translation>Suchen ohne Antwort, nach denen ein Gerät als weg gilt, 1 bis 1000 (Vorgabe 3).</translation>
    </message>
    <message>
        <source>table, csv or jsonl (default: table on a terminal, else jsonl).</source>
        <translation>table, csv oder jsonl (Vorgabe: table im Terminal, sonst jsonl).</translation>
    </message>
    <message>
        <source>The device&apos;s MAC address, as search lists it.</source>
        <translation>Die MAC-Adresse des Geräts, wie search sie auflistet.</translation>
    </message>
    <message>
        <source>Its new IPv4 address.</source>
        <translation>Seine neue IPv4-Adresse.</translation>
    </message>
    <message>
        <source>Its new netmask.</source>
        <translation>Seine neue Netzmaske.</translation>
    </message>
    <message>
        <source>Its new gateway.</source>
        <translation>Sein neues Gateway.</translation>
    </message>
    <message>
        <source>on or off (default off); JSON family only.</source>
        <translation>on oder off (Vorgabe off); nur JSON-Familie.</translation>
    </message>
    <message>
        <source>json or text: send at once, without a discovery to learn it.</source>
        <translation>json oder text: sofort senden, ohne die Familie erst durch eine Suche zu erfahren.</translation>
    </message>
    <message>
        <source>A CSV file of devices instead: a header naming mac, ip, netmask, gateway and optionally dhcp and family, then one device a row.</source>
        <translation>Stattdessen eine CSV-Datei mit Geräten: eine Kopfzeile mit mac, ip, netmask, gateway und wahlweise dhcp und family, dann ein Gerät je Zeile.</translation>
    </message>
    <message>
        <source>Seconds to listen for the devices before sending, 0.1 to 60 (default 2; ends once every device is heard).</source>
        <translation>Sekunden, die vor dem Senden auf die Geräte gelauscht wird, 0.1 bis 60 (Vorgabe 2; endet, sobald jedes Gerät gehört wurde).</translation>
    </message>
    <message>
        <source>With --from a file of configure&apos;s results: send each device the settings it had before (its previous_* columns).</source>
        <translation>Mit --from und einer Ergebnisdatei von configure: jedem Gerät die Einstellungen senden, die es vorher hatte (seine Spalten previous_*).</translation>
    </message>
    <message>
        <source>adapters, search, configure, diff or watch</source>
        <translation>adapters, search, configure, diff oder watch</translation>
    </message>
    <message>
        <source>Show the version.</source>
        <translation>Die Version zeigen.</translation>
    </message>
    <message>
        <source>Usage: netfindra-cli COMMAND [OPTION]...
Finds QM7093E (JSON) and QM7093 (text) devices on the local network and changes their IPv4 settings.

Commands:
  adapters   list this host&apos;s network adapters
  search     list the devices that answer on an adapter
  configure  send new settings to devices and verify that they took them
  diff       compare two inventories: new, missing and changed devices
  watch      search again and again, saying what appears, changes and goes

Options:
  -h, --help   show this help; after a command, that command&apos;s options
  --version    show the version
  --lang CODE  write messages in this language (de, en) rather than the
               locale&apos;s; records are never translated

&apos;netfindra-cli COMMAND --help&apos; tells a command&apos;s options.
Records go to standard output, messages to standard error.</source>
        <translation>Aufruf: netfindra-cli BEFEHL [OPTION]...
Findet QM7093E- (JSON) und QM7093-Geräte (Text) im lokalen Netz und ändert ihre IPv4-Einstellungen.

Befehle:
  adapters   die Netzwerkadapter dieses Rechners auflisten
  search     die Geräte auflisten, die an einem Adapter antworten
  configure  Geräten neue Einstellungen senden und prüfen, dass sie sie übernommen haben
  diff       zwei Bestände vergleichen: neue, fehlende und geänderte Geräte
  watch      immer wieder suchen und melden, was auftaucht, sich ändert und verschwindet

Optionen:
  -h, --help   diese Hilfe zeigen; nach einem Befehl dessen Optionen
  --version    die Version zeigen
  --lang CODE  Meldungen in dieser Sprache (de, en) statt der des Gebietsschemas;
               Datensätze werden nie übersetzt

„netfindra-cli BEFEHL --help“ nennt die Optionen eines Befehls.
Datensätze gehen auf die Standardausgabe, Meldungen auf die Standardfehlerausgabe.</translation>
    </message>
    <message>
        <source>
Exit codes:
  0  success: search found a device; configure: every device verified or already set; diff:
     nothing changed
  1  a run-time failure (port 55332 taken, adapter gone, send failed), said on stderr
  2  a usage error (unknown option, bad value, bad CSV, a file that is no inventory) or refused
     settings; nothing was sent
  3  search found nothing or fewer devices than --expect, some device did not verify, or
     diff or --compare found changes
  130, 143  configure stopped by SIGINT or SIGTERM, every result printed first</source>
        <translation>
Exit-Codes:
  0  Erfolg: search hat ein Gerät gefunden; configure: jedes Gerät bestätigt oder schon so
     eingestellt; diff: nichts geändert
  1  ein Fehler zur Laufzeit (Port 55332 belegt, Adapter weg, Senden fehlgeschlagen), auf stderr
     gemeldet
  2  ein Bedienfehler (unbekannte Option, falscher Wert, fehlerhafte CSV, eine Datei, die kein
     Bestand ist) oder abgelehnte Einstellungen; nichts wurde gesendet
  3  search hat nichts oder weniger Geräte als --expect gefunden, ein Gerät wurde nicht
     bestätigt, oder diff bzw. --compare hat Änderungen gefunden
  130, 143  configure durch SIGINT oder SIGTERM angehalten, alle Ergebnisse vorher ausgegeben</translation>
    </message>
    <message>
        <source>--%1 wants a number of %2 from %3 to %4, not &apos;%5&apos;</source>
        <translation>--%1 erwartet eine Anzahl %2 von %3 bis %4, nicht „%5“</translation>
    </message>
    <message>
        <source>Seconds to listen from the first request, 0.1 to 60 (default 2); the rounds go out within them.</source>
        <translation>Sekunden, die ab der ersten Anfrage gelauscht wird, 0.1 bis 60 (Vorgabe 2); die Runden gehen in dieser Zeit hinaus.</translation>
    </message>
    <message>
        <source>Discovery requests at most, 1 to 10 (default 4): the same request again while the last one brought a new device.</source>
        <translation>Suchanfragen höchstens, 1 bis 10 (Vorgabe 4): dieselbe Anfrage noch einmal, solange die letzte ein neues Gerät brachte.</translation>
    </message>
    <message>
        <source>End as soon as this many devices are listed, 1 to 1000000; fewer is exit code 3.</source>
        <translation>Endet, sobald so viele Geräte aufgelistet sind, 1 bis 1000000; weniger ergibt Exit-Code 3.</translation>
    </message>
    <message>
        <source>requests</source>
        <translation>Anfragen</translation>
    </message>
    <message>
        <source>devices</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>searches</source>
        <translation>Suchen</translation>
    </message>
    <message numerus="yes">
        <source>%n argument(s) are needed: %1</source>
        <translation>
            <numerusform>%n Argument fehlt: %1</numerusform>
            <numerusform>%n Argumente fehlen: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Send settings that are likely mistakes all the same: this computer&apos;s own address, one another device holds or another host on the link answers for, a gateway or an address outside the network; and send a device settings it already has.</source>
        <translation>Wahrscheinlich irrtümliche Einstellungen trotzdem senden: die eigene Adresse dieses Computers, eine, die ein anderes Gerät hat oder für die ein anderer Host am Link antwortet, ein Gateway oder eine Adresse außerhalb des Netzes; und einem Gerät Einstellungen senden, die es schon hat.</translation>
    </message>
    <message>
        <source>Check everything, the link asked who holds each new address too, and find the devices, but send nothing: each record says would-send, already-set or not-found.</source>
        <translation>Alles prüfen, auch am Link fragen, wer jede neue Adresse hat, und die Geräte suchen, aber nichts senden: jeder Datensatz sagt would-send, already-set oder not-found.</translation>
    </message>
    <message>
        <source>--exec wants a program that can be run, and &apos;%1&apos; is none</source>
        <translation>--exec braucht ein ausführbares Programm, und &apos;%1&apos; ist keins</translation>
    </message>
    <message>
        <source>An inventory of the devices that ought to answer: those the first search does not hear are &apos;missing&apos; events.</source>
        <translation>Ein Inventar der Geräte, die antworten sollten: die, die die erste Suche nicht hört, werden zu &apos;missing&apos;-Ereignissen.</translation>
    </message>
    <message>
        <source>A program to run for each event, without a shell: the event&apos;s record on its standard input (CSV with --format csv, else a JSON line), NETFINDRA_EVENT, NETFINDRA_MAC and NETFINDRA_IP in its environment; one at a time, in order.</source>
        <translation>Ein Programm, das für jedes Ereignis ausgeführt wird, ohne Shell: der Datensatz des Ereignisses auf seiner Standardeingabe (CSV mit --format csv, sonst eine JSON-Zeile), NETFINDRA_EVENT, NETFINDRA_MAC und NETFINDRA_IP in seiner Umgebung; eins nach dem anderen, in der Reihenfolge.</translation>
    </message>
    <message>
        <source>An argument for the --exec program; once for each, in order.</source>
        <translation>Ein Argument für das --exec-Programm; einmal für jedes, in der Reihenfolge.</translation>
    </message>
    <message>
        <source>Seconds a hook may run before it is killed, 1 to 3600 (default 60).</source>
        <translation>Sekunden, die ein Hook laufen darf, bevor er beendet wird, 1 bis 3600 (Standard 60).</translation>
    </message>
    <message>
        <source>--%1 goes with --exec</source>
        <translation>--%1 gehört zu --exec</translation>
    </message>
    <message>
        <source>Seconds, for the whole run, to wait for the devices to answer with their new settings (default 5; 0: do not verify); a device heard without them is sent them again, four requests at most.</source>
        <translation>Sekunden für den ganzen Lauf, die auf Antworten der Geräte mit ihren neuen Einstellungen gewartet wird (Vorgabe 5; 0: nicht prüfen); ein Gerät, das ohne sie gehört wird, bekommt sie erneut, höchstens vier Anfragen.</translation>
    </message>
    <message>
        <source>The file of the devices&apos; labels (mac,label), the window&apos;s own by default.</source>
        <translation>Die Datei mit den Namen der Geräte (mac,label), als Vorgabe die des Fensters.</translation>
    </message>
    <message>
        <source>--labels %1: no such file</source>
        <translation>--labels %1: keine solche Datei</translation>
    </message>
</context>
<context>
    <name>CommandsTexts</name>
    <message>
        <source>%1: it has no network adapter but loopback</source>
        <translation>%1: er hat keinen Netzwerkadapter außer Loopback</translation>
    </message>
    <message>
        <source>%1 (adapters: %2; or all)</source>
        <translation>%1 (Adapter: %2; oder all)</translation>
    </message>
    <message>
        <source>any of %1</source>
        <translation>einem von %1</translation>
    </message>
    <message>
        <source>the %1 family</source>
        <translation>der %1-Familie</translation>
    </message>
    <message>
        <source> (use --family %1 or both)</source>
        <translation> (--family %1 oder both verwenden)</translation>
    </message>
    <message>
        <source>no device answered on %1: %2</source>
        <translation>kein Gerät hat an %1 geantwortet: %2</translation>
    </message>
    <message>
        <source>nothing changed</source>
        <translation>nichts geändert</translation>
    </message>
    <message>
        <source>stopped by %1: nothing more was sent</source>
        <translation>durch %1 angehalten: nichts weiter gesendet</translation>
    </message>
    <message>
        <source>this search was not sent, the next will be tried: %1</source>
        <translation>diese Suche wurde nicht gesendet, die nächste wird versucht: %1</translation>
    </message>
    <message numerus="yes">
        <source>the output could not take %n result(s); they follow here</source>
        <translation>
            <numerusform>die Ausgabe konnte %n Ergebnis nicht aufnehmen; es folgt hier</numerusform>
            <numerusform>die Ausgabe konnte %n Ergebnisse nicht aufnehmen; sie folgen hier</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n device(s) listed of the %1 expected</source>
        <translation>
            <numerusform>%n Gerät von %1 erwarteten aufgelistet</numerusform>
            <numerusform>%n Geräte von %1 erwarteten aufgelistet</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the hook is still to run for %n event(s); stop again to end it</source>
        <translation>
            <numerusform>der Hook muss noch für %n Ereignis laufen; erneut anhalten, um ihn zu beenden</numerusform>
            <numerusform>der Hook muss noch für %n Ereignisse laufen; erneut anhalten, um ihn zu beenden</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CommissionDialog</name>
    <message>
        <source>Assign addresses</source>
        <translation>Adressen vergeben</translation>
    </message>
    <message>
        <source>Import plan</source>
        <translation>Plan importieren</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>Verified</source>
        <translation>Bestätigt</translation>
    </message>
    <message>
        <source>Sends the devices selected in the table the settings they had before</source>
        <translation>Sendet den in der Tabelle gewählten Geräten die Einstellungen, die sie vorher hatten</translation>
    </message>
    <message>
        <source>the address the first device is to get</source>
        <translation>die Adresse, die das erste Gerät bekommen soll</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>Reihenfolge</translation>
    </message>
    <message>
        <source>As listed</source>
        <translation>Wie gelistet</translation>
    </message>
    <message>
        <source>By MAC</source>
        <translation>Nach MAC</translation>
    </message>
    <message>
        <source>The plan is refused, nothing will be sent: %1</source>
        <translation>Der Plan ist abgelehnt, nichts wird gesendet: %1</translation>
    </message>
    <message>
        <source>Send new settings to %1 on %2? Each leaves its current address.</source>
        <translation>Neue Einstellungen an %1 über %2 senden? Jedes verlässt seine jetzige Adresse.</translation>
    </message>
    <message>
        <source>Send the new settings again to %1 on %2?</source>
        <translation>Die neuen Einstellungen erneut an %1 über %2 senden?</translation>
    </message>
    <message>
        <source>Send %1 on %2 the settings they had before?</source>
        <translation>%1 über %2 die Einstellungen senden, die sie vorher hatten?</translation>
    </message>
    <message>
        <source>Nothing was sent: %1</source>
        <translation>Nichts wurde gesendet: %1</translation>
    </message>
    <message>
        <source>%1

These settings may leave devices where they cannot be reached:

• %2</source>
        <translation>%1

Mit diesen Einstellungen sind Geräte womöglich nicht mehr erreichbar:

• %2</translation>
    </message>
    <message>
        <source>Nothing was sent</source>
        <translation>Nichts wurde gesendet</translation>
    </message>
    <message numerus="yes">
        <source>%n answer(s) with an address in use</source>
        <translation>
            <numerusform>%n antwortet mit einer belegten Adresse</numerusform>
            <numerusform>%n antworten mit einer belegten Adresse</numerusform>
        </translation>
    </message>
    <message>
        <source>Sending stopped: %1 (%2)</source>
        <translation>Senden abgebrochen: %1 (%2)</translation>
    </message>
    <message>
        <source>%1 results %2.csv</source>
        <translation>%1 Ergebnisse %2.csv</translation>
    </message>
    <message>
        <source>Export results</source>
        <translation>Ergebnisse exportieren</translation>
    </message>
    <message>
        <source>The results were not exported to %1: %2</source>
        <translation>Die Ergebnisse wurden nicht nach %1 exportiert: %2</translation>
    </message>
    <message>
        <source>the IP is one of this computer&apos;s own addresses</source>
        <translation>die IP ist eine der eigenen Adressen dieses Computers</translation>
    </message>
    <message>
        <source>the IP is held by another device heard in the last search</source>
        <translation>die IP hat ein anderes Gerät, das bei der letzten Suche antwortete</translation>
    </message>
    <message>
        <source>the gateway is outside the device&apos;s network</source>
        <translation>das Gateway liegt außerhalb des Netzes des Geräts</translation>
    </message>
    <message>
        <source>the IP is outside the adapter&apos;s network: the device will not be reachable from here</source>
        <translation>die IP liegt außerhalb des Netzes des Adapters: das Gerät ist von hier aus nicht erreichbar</translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1 und %n weiteres</numerusform>
            <numerusform>%1 und %n weitere</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n device(s): %1 (%2)</source>
        <translation>
            <numerusform>%n Gerät: %1 (%2)</numerusform>
            <numerusform>%n Geräte: %1 (%2)</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Send…</source>
        <translation>&amp;Senden…</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Ab&amp;brechen</translation>
    </message>
    <message>
        <source>Send &amp;again to those not verified</source>
        <translation>An nicht bestätigte erneut sen&amp;den</translation>
    </message>
    <message>
        <source>&amp;Restore previous settings</source>
        <translation>&amp;Vorherige Einstellungen wiederherstellen</translation>
    </message>
    <message>
        <source>&amp;Export results…</source>
        <translation>Ergebnisse e&amp;xportieren…</translation>
    </message>
    <message>
        <source>C&amp;lose</source>
        <translation>Schl&amp;ießen</translation>
    </message>
    <message>
        <source>Configure selected devices</source>
        <translation>Gewählte Geräte konfigurieren</translation>
    </message>
    <message>
        <source>&amp;First address</source>
        <translation>&amp;Erste Adresse</translation>
    </message>
    <message>
        <source>&amp;Netmask</source>
        <translation>&amp;Netzmaske</translation>
    </message>
    <message>
        <source>&amp;Gateway</source>
        <translation>&amp;Gateway</translation>
    </message>
    <message>
        <source>the new network&apos;s gateway</source>
        <translation>das Gateway des neuen Netzes</translation>
    </message>
    <message>
        <source>&amp;DHCP</source>
        <translation>&amp;DHCP</translation>
    </message>
    <message>
        <source>&amp;Order:</source>
        <translation>&amp;Reihenfolge:</translation>
    </message>
    <message>
        <source>%1 keep their addresses and get netmask %2 and gateway %3</source>
        <translation>%1 behalten ihre Adressen und bekommen Netzmaske %2 und Gateway %3</translation>
    </message>
    <message>
        <source>Send new settings to %1 on %2? Each keeps its address.</source>
        <translation>Neue Einstellungen an %1 über %2 senden? Jedes behält seine Adresse.</translation>
    </message>
    <message numerus="yes">
        <source>Listed: %1 of the plan&apos;s %n device(s); the rest are not found and will not be sent anything</source>
        <translation>
            <numerusform>Aufgelistet: %1 von %n Gerät des Plans; die übrigen sind nicht gefunden und bekommen nichts gesendet</numerusform>
            <numerusform>Aufgelistet: %1 der %n Geräte des Plans; die übrigen sind nicht gefunden und bekommen nichts gesendet</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Type the first address: %n device(s) get consecutive addresses from it, passing over those in use</source>
        <translation>
            <numerusform>Geben Sie die erste Adresse ein: %n Gerät bekommt von ihr an fortlaufende Adressen, belegte werden übersprungen</numerusform>
            <numerusform>Geben Sie die erste Adresse ein: %n Geräte bekommen von ihr an fortlaufende Adressen, belegte werden übersprungen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n device(s) get %1 to %2</source>
        <translation>
            <numerusform>%n Gerät bekommt %1 bis %2</numerusform>
            <numerusform>%n Geräte bekommen %1 bis %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n result(s) exported to %1</source>
        <translation>
            <numerusform>%n Ergebnis nach %1 exportiert</numerusform>
            <numerusform>%n Ergebnisse nach %1 exportiert</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 (answered for by %2)</source>
        <translation>%1 (beantwortet von %2)</translation>
    </message>
    <message>
        <source>, passing over %1</source>
        <translation>, ausgelassen: %1</translation>
    </message>
    <message>
        <source>devices heard answer as the MAC in two spellings, neither as typed</source>
        <translation>gehörte Geräte antworten mit der MAC in zwei Schreibweisen, keine wie eingegeben</translation>
    </message>
    <message>
        <source>the devices go back to an address they shared before</source>
        <translation>die Geräte kehren zu einer Adresse zurück, die sie vorher teilten</translation>
    </message>
    <message>
        <source>another host on the link, which is no device of this list, answers for the IP</source>
        <translation>ein anderer Host am Link, der kein Gerät dieser Liste ist, antwortet für die IP</translation>
    </message>
    <message numerus="yes">
        <source>Checking %n address(es) on the link of %1 for hosts already holding them…</source>
        <translation>
            <numerusform>Am Link von %1 wird %n Adresse geprüft, ob ein Host sie schon belegt…</numerusform>
            <numerusform>Am Link von %1 werden %n Adressen geprüft, ob ein Host sie schon belegt…</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 Sending goes on once the link has answered.</source>
        <translation>%1 Gesendet wird, sobald der Link geantwortet hat.</translation>
    </message>
</context>
<context>
    <name>CommissionRows</name>
    <message>
        <source>not known</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>Before: %1
After: %2</source>
        <translation>Vorher: %1
Nachher: %2</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>Produkt</translation>
    </message>
    <message>
        <source>Address now</source>
        <translation>Adresse jetzt</translation>
    </message>
    <message>
        <source>Address to be</source>
        <translation>Adresse künftig</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>Verified %1 of %2</source>
        <translation>%1 von %2 bestätigt</translation>
    </message>
    <message>
        <source>%1 not answering yet</source>
        <translation>%1 antworten noch nicht</translation>
    </message>
    <message>
        <source>Back at %1, which it shared with other devices of this batch before</source>
        <translation>Wieder auf %1, die es vorher mit anderen Geräten dieser Auswahl teilte</translation>
    </message>
</context>
<context>
    <name>ConfigurationRun</name>
    <message>
        <source>sent</source>
        <translation>gesendet</translation>
    </message>
    <message>
        <source>verified</source>
        <translation>bestätigt</translation>
    </message>
    <message>
        <source>answered-unchanged</source>
        <translation>antwortet-unverändert</translation>
    </message>
    <message>
        <source>no-answer</source>
        <translation>keine-Antwort</translation>
    </message>
    <message>
        <source>not-found</source>
        <translation>nicht-gefunden</translation>
    </message>
    <message>
        <source>already-set</source>
        <translation>schon-eingestellt</translation>
    </message>
    <message>
        <source>would-send</source>
        <translation>würde-senden</translation>
    </message>
    <message>
        <source>not-sent</source>
        <translation>nicht-gesendet</translation>
    </message>
    <message>
        <source>interrupted</source>
        <translation>unterbrochen</translation>
    </message>
    <message>
        <source>adapter-lost</source>
        <translation>Adapter-verloren</translation>
    </message>
    <message>
        <source>conflict</source>
        <translation>Konflikt</translation>
    </message>
    <message>
        <source>two devices answer as %1, from %2 and %3</source>
        <translation>zwei Geräte antworten als %1, von %2 und %3</translation>
    </message>
</context>
<context>
    <name>ConfigurationTexts</name>
    <message>
        <source>line %1: </source>
        <translation>Zeile %1: </translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Netmask</source>
        <translation>Netzmaske</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>has a part with a leading zero, which some systems read as octal (%1)</source>
        <translation>hat einen Teil mit führender Null, den manche Systeme oktal lesen (%1)</translation>
    </message>
    <message>
        <source>has a part with a leading zero, which some systems read as octal or refuse</source>
        <translation>hat einen Teil mit führender Null, den manche Systeme oktal lesen oder ablehnen</translation>
    </message>
    <message>
        <source>is no device&apos;s address (it means none)</source>
        <translation>ist keine Geräteadresse (sie bedeutet keine)</translation>
    </message>
    <message>
        <source>is a loopback address</source>
        <translation>ist eine Loopback-Adresse</translation>
    </message>
    <message>
        <source>is the limited broadcast address</source>
        <translation>ist die beschränkte Broadcast-Adresse</translation>
    </message>
    <message>
        <source>is a multicast address</source>
        <translation>ist eine Multicast-Adresse</translation>
    </message>
    <message>
        <source>is a reserved address</source>
        <translation>ist eine reservierte Adresse</translation>
    </message>
    <message>
        <source>is the network address of %1</source>
        <translation>ist die Netzadresse von %1</translation>
    </message>
    <message>
        <source>is the broadcast address of %1</source>
        <translation>ist die Broadcast-Adresse von %1</translation>
    </message>
    <message>
        <source>MAC &quot;%1&quot; is neither six bytes in a usual spelling (02-00-00-00-01-02, 02:00:00:00:01:02, 0200.0000.0102, 020000000102) nor the MAC of a device heard</source>
        <translation>MAC &quot;%1&quot; ist weder sechs Bytes in einer üblichen Schreibweise (02-00-00-00-01-02, 02:00:00:00:01:02, 0200.0000.0102, 020000000102) noch die MAC eines gehörten Geräts</translation>
    </message>
    <message>
        <source>is not an IPv4 address</source>
        <translation>ist keine IPv4-Adresse</translation>
    </message>
    <message>
        <source>is not a contiguous netmask</source>
        <translation>ist keine zusammenhängende Netzmaske</translation>
    </message>
    <message>
        <source>leaves no network</source>
        <translation>lässt kein Netz übrig</translation>
    </message>
    <message>
        <source>is the device&apos;s own IP</source>
        <translation>ist die eigene IP des Geräts</translation>
    </message>
    <message>
        <source>no MAC address</source>
        <translation>keine MAC-Adresse</translation>
    </message>
    <message>
        <source>MAC &quot;%1&quot; holds a comma</source>
        <translation>MAC &quot;%1&quot; enthält ein Komma</translation>
    </message>
    <message>
        <source>DHCP applies to the json family only</source>
        <translation>DHCP gilt nur für die json-Familie</translation>
    </message>
    <message>
        <source>on line %1</source>
        <translation>in Zeile %1</translation>
    </message>
    <message>
        <source>above</source>
        <translation>weiter oben</translation>
    </message>
    <message>
        <source>MAC %1 is given again (first %2)</source>
        <translation>MAC %1 ist noch einmal angegeben (zuerst %2)</translation>
    </message>
    <message>
        <source>IP %1 is given to %2 as well</source>
        <translation>IP %1 ist auch %2 zugeteilt</translation>
    </message>
    <message>
        <source>IP %1 is this computer&apos;s own address</source>
        <translation>IP %1 ist die eigene Adresse dieses Computers</translation>
    </message>
    <message>
        <source>IP %1 is held by %2, which the plan does not move</source>
        <translation>IP %1 gehört %2, das der Plan nicht umzieht</translation>
    </message>
    <message>
        <source>IP %1 is held by %2, heard in the last search</source>
        <translation>IP %1 gehört %2, gehört bei der letzten Suche</translation>
    </message>
    <message>
        <source>Gateway &quot;%1&quot; is outside the network of %2/%3</source>
        <translation>Gateway &quot;%1&quot; liegt außerhalb des Netzes von %2/%3</translation>
    </message>
    <message>
        <source>IP %1 is outside %2&apos;s network %3/%4: the device will not be reachable from here</source>
        <translation>IP %1 liegt außerhalb des Netzes %3/%4 von %2: das Gerät wird von hier nicht erreichbar sein</translation>
    </message>
    <message>
        <source>MAC %1 is answered as %2 and as %3, which may be two devices</source>
        <translation>Auf MAC %1 antworten %2 und %3, womöglich zwei Geräte</translation>
    </message>
    <message>
        <source>IP %1 is held by %2, which the plan moves on in a ring that comes back to this device: move one of them to a free address first</source>
        <translation>IP %1 gehört %2, das der Plan im Ring weiterzieht, der zu diesem Gerät zurückführt: ziehen Sie zuerst eines davon auf eine freie Adresse um</translation>
    </message>
    <message numerus="yes">
        <source>%n device(s) go back to %1, which they shared before</source>
        <translation>
            <numerusform>%n Gerät kehrt zu %1 zurück, das es vorher teilte</numerusform>
            <numerusform>%n Geräte kehren zu %1 zurück, die sie sich vorher teilten</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 is answered for by %2, which is no device of this list</source>
        <translation>Für %1 antwortet %2, das kein Gerät dieser Liste ist</translation>
    </message>
    <message numerus="yes">
        <source>Not checked for another host holding it, as the system would not ask the link: %1</source>
        <translation>
            <numerusform>Nicht geprüft, ob ein anderer Host sie hat, da das System den Link nicht fragen wollte: %1</numerusform>
            <numerusform>Nicht geprüft, ob andere Hosts sie haben, da das System den Link nicht fragen wollte: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Not checked for another host holding it, being outside %2&apos;s networks: %1</source>
        <translation>
            <numerusform>Nicht geprüft, ob ein anderer Host sie hat, da außerhalb der Netze von %2: %1</numerusform>
            <numerusform>Nicht geprüft, ob andere Hosts sie haben, da außerhalb der Netze von %2: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CsvTexts</name>
    <message>
        <source>line %1: a quotation mark inside a field</source>
        <translation>Zeile %1: ein Anführungszeichen mitten in einem Feld</translation>
    </message>
    <message>
        <source>line %1: a quoted field is not closed</source>
        <translation>Zeile %1: ein Feld in Anführungszeichen ist nicht geschlossen</translation>
    </message>
    <message>
        <source>line %1: a field of more than %2 bytes</source>
        <translation>Zeile %1: ein Feld mit mehr als %2 Bytes</translation>
    </message>
    <message>
        <source>line %1: more than %2 fields</source>
        <translation>Zeile %1: mehr als %2 Felder</translation>
    </message>
    <message>
        <source>line %1: more than %L2 records</source>
        <translation>Zeile %1: mehr als %L2 Datensätze</translation>
    </message>
</context>
<context>
    <name>DeviceListModel</name>
    <message>
        <source>Label</source>
        <translation>Name</translation>
    </message>
</context>
<context>
    <name>EndpointsTexts</name>
    <message>
        <source>cannot listen on %1, port %2: not one IPv4 address of this host</source>
        <translation>kann nicht an %1, Port %2 lauschen: keine IPv4-Adresse dieses Rechners</translation>
    </message>
    <message>
        <source>port %1 is already in use</source>
        <translation>Port %1 ist schon belegt</translation>
    </message>
    <message>
        <source>cannot listen on %1, port %2: %3</source>
        <translation>kann nicht an %1, Port %2 lauschen: %3</translation>
    </message>
    <message>
        <source>cannot send from %1: %2</source>
        <translation>kann nicht von %1 senden: %2</translation>
    </message>
    <message>
        <source>cannot send the request to %1, port %2: %3</source>
        <translation>kann die Anfrage nicht an %1, Port %2 senden: %3</translation>
    </message>
</context>
<context>
    <name>FileTextTexts</name>
    <message>
        <source>%1 is UTF-16: save it as UTF-8</source>
        <translation>%1 ist UTF-16: speichern Sie sie als UTF-8</translation>
    </message>
    <message>
        <source>%1, line %2: not UTF-8: save it as UTF-8</source>
        <translation>%1, Zeile %2: kein UTF-8: speichern Sie sie als UTF-8</translation>
    </message>
    <message>
        <source>; … and %L1 more</source>
        <translation>; … und %L1 weitere</translation>
    </message>
</context>
<context>
    <name>FileTexts</name>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>cannot read %1: not a file but a pipe or a device</source>
        <translation>%1 kann nicht gelesen werden: keine Datei, sondern eine Pipe oder ein Gerät</translation>
    </message>
    <message>
        <source>cannot read %1: larger than %2 MiB</source>
        <translation>%1 kann nicht gelesen werden: größer als %2 MiB</translation>
    </message>
</context>
<context>
    <name>FlagTexts</name>
    <message>
        <source>Same IP address as %1</source>
        <translation>Gleiche IP-Adresse wie %1</translation>
    </message>
    <message>
        <source>Same IP address as %1 (%2)</source>
        <translation>Gleiche IP-Adresse wie %1 (%2)</translation>
    </message>
    <message>
        <source>Same IP address as this computer&apos;s %1</source>
        <translation>Gleiche IP-Adresse wie %1 dieses Computers</translation>
    </message>
    <message>
        <source>Two devices answer as this MAC, from %1 and %2</source>
        <translation>Zwei Geräte antworten mit dieser MAC, von %1 und %2</translation>
    </message>
    <message>
        <source>Outside %1&apos;s network %2/%3: not reachable from this host until moved</source>
        <translation>Außerhalb des Netzes %2/%3 von %1: von diesem Rechner aus erst nach dem Umzug erreichbar</translation>
    </message>
    <message>
        <source>This MAC also answers spelt %1</source>
        <translation>Diese MAC antwortet auch in der Schreibweise %1</translation>
    </message>
</context>
<context>
    <name>FlaggedRows</name>
    <message>
        <source>Not heard since %1</source>
        <translation>Nicht gehört seit %1</translation>
    </message>
    <message>
        <source>not heard · in inventory of %1</source>
        <translation>nicht gehört · im Bestand vom %1</translation>
    </message>
</context>
<context>
    <name>HookTexts</name>
    <message>
        <source>the hook is %1 events behind, so it is not run for %2 of %3</source>
        <translation>der Hook ist %1 Ereignisse im Rückstand, daher läuft er nicht für %2 von %3</translation>
    </message>
    <message numerus="yes">
        <source>the hook was not run, or not to its end, for %n event(s)</source>
        <translation>
            <numerusform>der Hook lief für %n Ereignis nicht oder nicht zu Ende</numerusform>
            <numerusform>der Hook lief für %n Ereignisse nicht oder nicht zu Ende</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>the hook for %1 ran longer than %2 s and was killed</source>
        <translation>der Hook für %1 lief länger als %2 s und wurde beendet</translation>
    </message>
    <message>
        <source>the hook for %1 ended by a signal</source>
        <translation>der Hook für %1 endete durch ein Signal</translation>
    </message>
    <message>
        <source>the hook for %1 exited with status %2</source>
        <translation>der Hook für %1 endete mit Status %2</translation>
    </message>
    <message>
        <source>the hook %1 could not be started for %2: %3</source>
        <translation>der Hook %1 konnte für %2 nicht gestartet werden: %3</translation>
    </message>
</context>
<context>
    <name>InventoryMarks</name>
    <message>
        <source>New: not in the inventory of %1</source>
        <translation>Neu: nicht im Bestand vom %1</translation>
    </message>
    <message>
        <source>Changed since the inventory of %1: %2</source>
        <translation>Geändert seit dem Bestand vom %1: %2</translation>
    </message>
</context>
<context>
    <name>InventoryTexts</name>
    <message>
        <source>record %1</source>
        <translation>Datensatz %1</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>Zeile %1</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is no field of a device record</source>
        <translation>%1: &quot;%2&quot; ist kein Feld eines Gerätedatensatzes</translation>
    </message>
    <message>
        <source>%1: no &quot;%2&quot; field, so this is no inventory</source>
        <translation>%1: kein Feld &quot;%2&quot;, also kein Bestand</translation>
    </message>
    <message>
        <source>%1: no MAC</source>
        <translation>%1: keine MAC</translation>
    </message>
    <message>
        <source>%1: family &quot;%2&quot; is neither json nor text</source>
        <translation>%1: Familie &quot;%2&quot; ist weder json noch text</translation>
    </message>
    <message>
        <source>%1: MAC %2 is there already (%3)</source>
        <translation>%1: MAC %2 gibt es schon (%3)</translation>
    </message>
    <message>
        <source>%1: not an object, so this is no inventory</source>
        <translation>%1: kein Objekt, also kein Bestand</translation>
    </message>
    <message>
        <source>%1, line %2: %3</source>
        <translation>%1, Zeile %2: %3</translation>
    </message>
    <message>
        <source>%1: %2 fields where the header has %3</source>
        <translation>%1: %2 Felder, wo die Kopfzeile %3 hat</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is there twice</source>
        <translation>%1: &quot;%2&quot; gibt es zweimal</translation>
    </message>
    <message>
        <source>%1 is empty, so this is no inventory</source>
        <translation>%1 ist leer, also kein Bestand</translation>
    </message>
    <message>
        <source>%1: more than %L2 records</source>
        <translation>%1: mehr als %L2 Datensätze</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; holds more than %3 bytes</source>
        <translation>%1: &quot;%2&quot; enthält mehr als %3 Bytes</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; holds an escape that is no character</source>
        <translation>%1: &quot;%2&quot; enthält ein Escape, das kein Zeichen ist</translation>
    </message>
</context>
<context>
    <name>KeptLabels</name>
    <message>
        <source>the labels</source>
        <translation>die Namen</translation>
    </message>
</context>
<context>
    <name>Labelling</name>
    <message>
        <source>Name this device</source>
        <translation>Gerät benennen</translation>
    </message>
    <message>
        <source>The label of %1 (empty: none):</source>
        <translation>Der Name von %1 (leer: keiner):</translation>
    </message>
    <message>
        <source>Names from a file</source>
        <translation>Namen aus einer Datei</translation>
    </message>
    <message>
        <source>The column the labels are in:</source>
        <translation>Die Spalte mit den Namen:</translation>
    </message>
    <message>
        <source>%1 has no label now</source>
        <translation>%1 hat jetzt keinen Namen</translation>
    </message>
    <message>
        <source>%1 is named now</source>
        <translation>%1 hat jetzt einen Namen</translation>
    </message>
    <message>
        <source>%1: %2 → %3</source>
        <translation>%1: %2 → %3</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(keiner)</translation>
    </message>
    <message>
        <source>%1 gives the selected devices no new label</source>
        <translation>%1 gibt den ausgewählten Geräten keinen neuen Namen</translation>
    </message>
    <message numerus="yes">
        <source>Change the label of %n device(s) to the column &quot;%1&quot; of %2?</source>
        <translation>
            <numerusform>Den Namen von %n Gerät aus der Spalte „%1“ von %2 übernehmen?</numerusform>
            <numerusform>Die Namen von %n Geräten aus der Spalte „%1“ von %2 übernehmen?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n device(s) named from %1</source>
        <translation>
            <numerusform>%n Gerät aus %1 benannt</numerusform>
            <numerusform>%n Geräte aus %1 benannt</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LabelsTexts</name>
    <message>
        <source>%1, line %2</source>
        <translation>%1, Zeile %2</translation>
    </message>
    <message>
        <source>%1: the header is not &quot;mac,label&quot;, so these are no labels</source>
        <translation>%1: die Kopfzeile ist nicht „mac,label“, also sind das keine Namen</translation>
    </message>
    <message>
        <source>%1: %2 fields where the header has %3</source>
        <translation>%1: %2 Felder, wo die Kopfzeile %3 hat</translation>
    </message>
    <message>
        <source>%1: no MAC</source>
        <translation>%1: keine MAC</translation>
    </message>
    <message>
        <source>%1: a label of more than %2 bytes</source>
        <translation>%1: ein Name mit mehr als %2 Bytes</translation>
    </message>
    <message>
        <source>%1: MAC %2 has a label already</source>
        <translation>%1: MAC %2 hat schon einen Namen</translation>
    </message>
    <message>
        <source>%1: the label of %2 is longer than %3 bytes</source>
        <translation>%1: der Name von %2 ist länger als %3 Bytes</translation>
    </message>
    <message>
        <source>%1 could not be written: %2</source>
        <translation>%1 konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>%1: no &quot;mac&quot; column and another to take names from</source>
        <translation>%1: keine Spalte „mac“ und eine weitere, aus der Namen kommen</translation>
    </message>
</context>
<context>
    <name>ListActions</name>
    <message>
        <source>Open web page</source>
        <translation>Webseite öffnen</translation>
    </message>
    <message>
        <source>Open secure web page</source>
        <translation>Sichere Webseite öffnen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Copy MAC address</source>
        <translation>MAC-Adresse kopieren</translation>
    </message>
    <message>
        <source>Copy IP address</source>
        <translation>IP-Adresse kopieren</translation>
    </message>
    <message>
        <source>Export list…</source>
        <translation>Liste exportieren…</translation>
    </message>
    <message>
        <source>The menu key opens the row&apos;s menu. </source>
        <translation>Die Menütaste öffnet das Menü der Zeile. </translation>
    </message>
    <message>
        <source>Assign addresses…</source>
        <translation>Adressen vergeben…</translation>
    </message>
    <message>
        <source>Import plan…</source>
        <translation>Plan importieren…</translation>
    </message>
    <message>
        <source>Compare with inventory…</source>
        <translation>Mit Bestand vergleichen…</translation>
    </message>
    <message>
        <source>Clear comparison</source>
        <translation>Vergleich aufheben</translation>
    </message>
    <message>
        <source>The web page was not opened: %1</source>
        <translation>Die Webseite wurde nicht geöffnet: %1</translation>
    </message>
    <message>
        <source>No web browser could be started for %1</source>
        <translation>Für %1 ließ sich kein Webbrowser starten</translation>
    </message>
    <message>
        <source>%1 offers no web page</source>
        <translation>%1 bietet keine Webseite an</translation>
    </message>
    <message>
        <source>%1 devices %2.csv</source>
        <translation>%1 Geräte %2.csv</translation>
    </message>
    <message>
        <source>Export list</source>
        <translation>Liste exportieren</translation>
    </message>
    <message>
        <source>The list was not exported to %1: %2</source>
        <translation>Die Liste wurde nicht nach %1 exportiert: %2</translation>
    </message>
    <message numerus="yes">
        <source>%n row(s) exported to %1</source>
        <translation>
            <numerusform>%n Zeile nach %1 exportiert</numerusform>
            <numerusform>%n Zeilen nach %1 exportiert</numerusform>
        </translation>
    </message>
    <message>
        <source>Name this device…</source>
        <translation>Gerät benennen…</translation>
    </message>
    <message>
        <source>Names from a file…</source>
        <translation>Namen aus einer Datei…</translation>
    </message>
</context>
<context>
    <name>PlanTexts</name>
    <message>
        <source>%1 wants on or off, not &apos;%2&apos;</source>
        <translation>%1 erwartet on oder off, nicht „%2“</translation>
    </message>
    <message>
        <source>%1 wants %2, not &apos;%3&apos;</source>
        <translation>%1 erwartet %2, nicht „%3“</translation>
    </message>
    <message>
        <source>json, text or both</source>
        <translation>json, text oder both</translation>
    </message>
    <message>
        <source>json or text</source>
        <translation>json oder text</translation>
    </message>
    <message>
        <source>%1 holds no header and no device</source>
        <translation>%1 enthält weder Kopfzeile noch Gerät</translation>
    </message>
    <message>
        <source>%1 lists no device</source>
        <translation>%1 nennt kein Gerät</translation>
    </message>
    <message>
        <source>line %1: %2 has no previous settings, left out</source>
        <translation>Zeile %1: %2 hat keine vorherigen Einstellungen, ausgelassen</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>Zeile %1: %2</translation>
    </message>
    <message>
        <source>%1 refused, nothing sent: %2</source>
        <translation>%1 abgelehnt, nichts gesendet: %2</translation>
    </message>
    <message>
        <source>%1 lists no device with previous settings</source>
        <translation>%1 nennt kein Gerät mit vorherigen Einstellungen</translation>
    </message>
    <message>
        <source>a tab</source>
        <translation>einen Tabulator</translation>
    </message>
    <message>
        <source>%1, line %2</source>
        <translation>%1, Zeile %2</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; and &apos;%3&apos; are both the column &apos;%4&apos;: keep one</source>
        <translation>%1: „%2“ und „%3“ sind beide die Spalte „%4“: behalten Sie eine</translation>
    </message>
    <message>
        <source>%1: column &apos;%2&apos; twice: rename one</source>
        <translation>%1: Spalte „%2“ doppelt: benennen Sie eine um</translation>
    </message>
    <message>
        <source>%1: the header has one field: is the separator &apos;%2&apos;? separate the columns by &apos;,&apos;, &apos;;&apos; or a tab</source>
        <translation>%1: die Kopfzeile hat ein Feld: ist „%2“ das Trennzeichen? Trennen Sie die Spalten durch „,“, „;“ oder einen Tabulator</translation>
    </message>
    <message>
        <source>%1: the header has one field: a plan names its columns mac, ip, netmask and gateway, separated by &apos;,&apos;, &apos;;&apos; or a tab</source>
        <translation>%1: die Kopfzeile hat ein Feld: ein Plan nennt seine Spalten mac, ip, netmask und gateway, getrennt durch „,“, „;“ oder einen Tabulator</translation>
    </message>
    <message>
        <source>%1: no column &apos;%2&apos; (or &apos;%3&apos;); the header has %4</source>
        <translation>%1: keine Spalte „%2“ (oder „%3“); die Kopfzeile hat %4</translation>
    </message>
    <message>
        <source>line %1: %2 fields, the header has %3 separated by %4</source>
        <translation>Zeile %1: %2 Felder, die Kopfzeile hat %3, getrennt durch %4</translation>
    </message>
    <message>
        <source>%1: no column &apos;%2&apos;; the header has %3</source>
        <translation>%1: keine Spalte „%2“; die Kopfzeile hat %3</translation>
    </message>
    <message>
        <source>MAC Address</source>
        <translation>MAC-Adresse</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP-Adresse</translation>
    </message>
    <message>
        <source>Subnet Mask</source>
        <translation>Subnetzmaske</translation>
    </message>
    <message>
        <source>Default Gateway</source>
        <translation>Standardgateway</translation>
    </message>
</context>
<context>
    <name>RecordsTexts</name>
    <message>
        <source>cannot write the output: %1</source>
        <translation>die Ausgabe kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>%1 ends in neither .csv, .json nor .jsonl: the formats written are CSV, JSON and JSON lines</source>
        <translation>%1 endet weder auf .csv, .json noch .jsonl: geschrieben werden die Formate CSV, JSON und JSON Lines</translation>
    </message>
</context>
<context>
    <name>SaveDialogTexts</name>
    <message>
        <source>CSV (*.csv);;All files (*)</source>
        <translation>CSV (*.csv);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>CSV (*.csv);;JSON (*.json);;JSON lines (*.jsonl)</source>
        <translation>CSV (*.csv);;JSON (*.json);;JSON Lines (*.jsonl)</translation>
    </message>
</context>
<context>
    <name>SaveTextTexts</name>
    <message>
        <source>it could not be written</source>
        <translation>sie konnte nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>SearchController</name>
    <message>
        <source>%1 left this computer</source>
        <translation>%1 ist nicht mehr auf diesem Computer</translation>
    </message>
    <message>
        <source>%1 lost the address %2</source>
        <translation>%1 hat die Adresse %2 verloren</translation>
    </message>
    <message>
        <source>%1 went down</source>
        <translation>%1 ist ausgefallen</translation>
    </message>
    <message>
        <source>%1 during the search, so devices may be missing from the list</source>
        <translation>%1 während der Suche, daher fehlen womöglich Geräte in der Liste</translation>
    </message>
    <message>
        <source>%1 during the run%2, so not every device could be sent its settings and heard with them</source>
        <translation>%1 während des Laufs%2, daher konnten nicht alle Geräte ihre Einstellungen bekommen und damit gehört werden</translation>
    </message>
    <message>
        <source> and was not back in time</source>
        <translation> und war nicht rechtzeitig zurück</translation>
    </message>
    <message>
        <source>%1 is no longer on this computer, so nothing was sent</source>
        <translation>%1 ist nicht mehr auf diesem Computer, daher wurde nichts gesendet</translation>
    </message>
    <message>
        <source>%1 is down, so the request was not sent</source>
        <translation>%1 ist nicht verbunden, daher wurde die Anfrage nicht gesendet</translation>
    </message>
    <message>
        <source>the request could not leave %1: is it connected?</source>
        <translation>die Anfrage konnte %1 nicht verlassen: ist er verbunden?</translation>
    </message>
    <message>
        <source>nothing listens for the device&apos;s answer, so nothing was sent</source>
        <translation>niemand lauscht auf die Antwort des Geräts, daher wurde nichts gesendet</translation>
    </message>
    <message>
        <source>%1 no longer has the address %2 the search listened on, so nothing was sent</source>
        <translation>%1 hat die Adresse %2, an der die Suche lauschte, nicht mehr, daher wurde nichts gesendet</translation>
    </message>
</context>
<context>
    <name>SearchPlaceTexts</name>
    <message>
        <source>no network adapter with an IPv4 address was found on this computer</source>
        <translation>auf diesem Computer wurde kein Netzwerkadapter mit IPv4-Adresse gefunden</translation>
    </message>
    <message>
        <source>no network adapter is chosen, so there is nowhere to search</source>
        <translation>kein Netzwerkadapter gewählt, also gibt es keinen Ort für die Suche</translation>
    </message>
    <message>
        <source>%1 is not on this computer</source>
        <translation>%1 ist nicht auf diesem Computer</translation>
    </message>
    <message>
        <source>%1 has no IPv4 address, so it cannot search</source>
        <translation>%1 hat keine IPv4-Adresse und kann daher nicht suchen</translation>
    </message>
</context>
<context>
    <name>SearchStatusTexts</name>
    <message numerus="yes">
        <source>%n conflict(s)</source>
        <translation>
            <numerusform>%n Konflikt</numerusform>
            <numerusform>%n Konflikte</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 outside this network</source>
        <translation>%1 außerhalb dieses Netzes</translation>
    </message>
    <message>
        <source>Searching on %1 (%2)… %3</source>
        <translation>Suche an %1 (%2)… %3</translation>
    </message>
    <message>
        <source>%1 on %2 (%3) · %4</source>
        <translation>%1 an %2 (%3) · %4</translation>
    </message>
    <message>
        <source>%1 more since, the last at %2</source>
        <translation>%1 weitere seitdem, das letzte um %2</translation>
    </message>
    <message>
        <source>the %1 family</source>
        <translation>der %1-Familie</translation>
    </message>
    <message>
        <source>use the %1 tab</source>
        <translation>den Reiter %1 verwenden</translation>
    </message>
    <message>
        <source>No device answered on %1 (%2) · %3</source>
        <translation>Kein Gerät hat an %1 (%2) geantwortet · %3</translation>
    </message>
    <message>
        <source>%1 of the other family</source>
        <translation>%1 der anderen Familie</translation>
    </message>
    <message>
        <source>%1 for another copy</source>
        <translation>%1 für eine andere Instanz</translation>
    </message>
    <message>
        <source>%1 unreadable</source>
        <translation>%1 unlesbar</translation>
    </message>
    <message>
        <source>Replies ignored: %1</source>
        <translation>Ignorierte Antworten: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n found in the 2nd round</source>
        <translation>
            <numerusform>%n in der 2. Runde gefunden</numerusform>
            <numerusform>%n in der 2. Runde gefunden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n found in rounds 2 to %1</source>
        <translation>
            <numerusform>%n in den Runden 2 bis %1 gefunden</numerusform>
            <numerusform>%n in den Runden 2 bis %1 gefunden</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SendQuestionTexts</name>
    <message>
        <source>These settings may leave the device where it cannot be reached:

%1

Send them all the same?</source>
        <translation>Mit diesen Einstellungen ist das Gerät womöglich nicht mehr erreichbar:

%1

Trotzdem senden?</translation>
    </message>
</context>
<context>
    <name>SilenceTexts</name>
    <message numerus="yes">
        <source>%n device(s)</source>
        <translation>
            <numerusform>%n Gerät</numerusform>
            <numerusform>%n Geräte</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 of %2 answered</source>
        <translation>%1 der %2 haben geantwortet</translation>
    </message>
    <message>
        <source>%1 for another copy of Netfindra on this network</source>
        <translation>%1 für eine andere Netfindra-Instanz in diesem Netz</translation>
    </message>
    <message numerus="yes">
        <source>%n replies were</source>
        <translation>
            <numerusform>%n Antwort war</numerusform>
            <numerusform>%n Antworten waren</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n replies could not be read</source>
        <translation>
            <numerusform>%n Antwort war nicht lesbar</numerusform>
            <numerusform>%n Antworten waren nicht lesbar</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 is down</source>
        <translation>%1 ist nicht verbunden</translation>
    </message>
    <message>
        <source>%1 has no IPv4 address</source>
        <translation>%1 hat keine IPv4-Adresse</translation>
    </message>
    <message>
        <source>%1 has only a link-local address: is there a DHCP server?</source>
        <translation>%1 hat nur eine Link-Local-Adresse: gibt es einen DHCP-Server?</translation>
    </message>
    <message>
        <source>check that the devices are on this adapter&apos;s network and that UDP port 55332 is not blocked</source>
        <translation>prüfen, ob die Geräte im Netz dieses Adapters sind und UDP-Port 55332 nicht gesperrt ist</translation>
    </message>
</context>
<context>
    <name>StartupTexts</name>
    <message>
        <source>Usage: netfindra [--help | --version] [--lang CODE] [--reset-settings]
Finds QM7093E (JSON) and QM7093 (text) devices on the local network and changes their
IPv4 settings, in a window: pick an adapter, press Refresh on a family&apos;s tab, pick a row,
edit its settings and press Configure.

Options:
  --help            show this text and exit
  --version         show the version and exit
  --lang CODE       speak this language (de, en) rather than the locale&apos;s
  --reset-settings  start from the default adapter, tab, sorting and window place,
                    forgetting those kept from earlier runs

For scripts and hosts without a desktop, the same searches and configurations are in
netfindra-cli (see netfindra-cli --help).
</source>
        <translation>Aufruf: netfindra [--help | --version] [--lang CODE] [--reset-settings]
Findet QM7093E- (JSON) und QM7093-Geräte (Text) im lokalen Netz und ändert ihre
IPv4-Einstellungen, in einem Fenster: einen Adapter wählen, auf dem Reiter einer Familie
Aktualisieren drücken, eine Zeile wählen, ihre Einstellungen bearbeiten und Konfigurieren
drücken.

Optionen:
  --help            diesen Text zeigen und beenden
  --version         die Version zeigen und beenden
  --lang CODE       diese Sprache (de, en) statt der des Gebietsschemas sprechen
  --reset-settings  mit Adapter, Reiter, Sortierung und Fensterplatz der Vorgabe beginnen
                    und die aus früheren Läufen vergessen

Für Skripte und Rechner ohne Desktop gibt es dieselben Suchen und Konfigurationen in
netfindra-cli (siehe netfindra-cli --help).
</translation>
    </message>
    <message>
        <source>netfindra: --lang wants a language code, such as de (netfindra --help tells what it takes)
</source>
        <translation>netfindra: --lang erwartet einen Sprachcode wie de (netfindra --help nennt, was es annimmt)
</translation>
    </message>
    <message>
        <source>netfindra: unknown argument &apos;%1&apos; (netfindra --help tells what it takes)
</source>
        <translation>netfindra: unbekanntes Argument „%1“ (netfindra --help nennt, was es annimmt)
</translation>
    </message>
    <message>
        <source>netfindra: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset). Run it on a desktop, try scripts/demo under Xvfb, or use netfindra-cli.
</source>
        <translation>netfindra: keine Anzeige, auf der ein Fenster geöffnet werden kann (DISPLAY und WAYLAND_DISPLAY sind nicht gesetzt). Auf einem Desktop starten, scripts/demo unter Xvfb versuchen oder netfindra-cli verwenden.
</translation>
    </message>
</context>
<context>
    <name>StatusLine</name>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>%1 selected</source>
        <translation>%1 ausgewählt</translation>
    </message>
    <message>
        <source>Sent new settings to %1… waiting for its answer</source>
        <translation>Neue Einstellungen an %1 gesendet… warte auf seine Antwort</translation>
    </message>
    <message>
        <source>Sent %1 / %2 / %3 to %4; searching again…</source>
        <translation>%1 / %2 / %3 an %4 gesendet; suche erneut…</translation>
    </message>
    <message>
        <source>✗ No answer from %1 within %2 s: it may have taken an address outside this network — press Refresh</source>
        <translation>✗ Keine Antwort von %1 innerhalb von %2 s: es hat womöglich eine Adresse außerhalb dieses Netzes — Aktualisieren drücken</translation>
    </message>
    <message>
        <source>✗ No answer from %1: %2 while waiting for it</source>
        <translation>✗ Keine Antwort von %1: %2, während auf es gewartet wurde</translation>
    </message>
    <message>
        <source>✗ %1 is not listed after the new search: it may have taken an address outside this network — press Refresh</source>
        <translation>✗ %1 ist nach der neuen Suche nicht gelistet: es hat womöglich eine Adresse außerhalb dieses Netzes — Aktualisieren drücken</translation>
    </message>
    <message>
        <source>✗ %1 answered but still has IP %2 / %3 / %4</source>
        <translation>✗ %1 hat geantwortet, hat aber weiter IP %2 / %3 / %4</translation>
    </message>
    <message>
        <source>✓ %1 now answers with %2 / %3 / %4</source>
        <translation>✓ %1 antwortet jetzt mit %2 / %3 / %4</translation>
    </message>
    <message>
        <source>Sent new settings to %1; a search since ended the wait for its answer</source>
        <translation>Neue Einstellungen an %1 gesendet; eine Suche seither beendete das Warten auf seine Antwort</translation>
    </message>
    <message>
        <source>✗ %1: %2</source>
        <translation>✗ %1: %2</translation>
    </message>
    <message>
        <source>✗ %1 is not verified: %2</source>
        <translation>✗ %1 ist nicht bestätigt: %2</translation>
    </message>
    <message>
        <source>Last messages:</source>
        <translation>Letzte Meldungen:</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Adapter:</source>
        <translation>Adapter:</translation>
    </message>
    <message>
        <source>Adapter</source>
        <translation>Adapter</translation>
    </message>
    <message>
        <source>Filter (Ctrl+F)</source>
        <translation>Filter (Strg+F)</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Keep searching</source>
        <translation>Beobachten</translation>
    </message>
    <message>
        <source>Searches again every 5 seconds without emptying the lists; devices not heard for three searches are greyed (F6)</source>
        <translation>Sucht alle 5 Sekunden erneut, ohne die Listen zu leeren; Geräte, die drei Suchen lang nicht antworten, werden grau (F6)</translation>
    </message>
    <message>
        <source>Device families</source>
        <translation>Gerätefamilien</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>DHCP:</source>
        <translation>DHCP:</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>IP:</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>Netmask:</source>
        <translation>Netzmaske:</translation>
    </message>
    <message>
        <source>Gateway:</source>
        <translation>Gateway:</translation>
    </message>
    <message>
        <source>MAC:</source>
        <translation>MAC:</translation>
    </message>
    <message>
        <source>Configure</source>
        <translation>Konfigurieren</translation>
    </message>
    <message>
        <source>NetMask:</source>
        <translation>Netzmaske:</translation>
    </message>
    <message>
        <source>GateWay:</source>
        <translation>Gateway:</translation>
    </message>
    <message>
        <source>: is another copy of Netfindra running? Close it, or the program holding that port, and start again.</source>
        <translation>: läuft schon eine andere Netfindra-Instanz? Diese oder das Programm, das den Port hält, schließen und neu starten.</translation>
    </message>
    <message>
        <source>%1, chosen last time, is not on this computer: searching on %2</source>
        <translation>%1, zuletzt gewählt, ist nicht auf diesem Computer: Suche an %2</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>%1 selected</source>
        <translation>%1 ausgewählt</translation>
    </message>
    <message>
        <source>The search did not start: %1</source>
        <translation>Die Suche hat nicht begonnen: %1</translation>
    </message>
    <message>
        <source>%1 has not answered since %2</source>
        <translation>%1 antwortet seit %2 nicht</translation>
    </message>
    <message>
        <source>%1 was not heard: it is only in the inventory of %2</source>
        <translation>%1 wurde nicht gehört: es steht nur im Bestand vom %2</translation>
    </message>
    <message>
        <source>Compare with inventory</source>
        <translation>Mit Bestand vergleichen</translation>
    </message>
    <message>
        <source>The lists were not compared: %1</source>
        <translation>Die Listen wurden nicht verglichen: %1</translation>
    </message>
    <message>
        <source>Watching: a search was not sent, the next is tried in 5 s: %1</source>
        <translation>Überwachung: eine Suche wurde nicht gesendet, die nächste folgt in 5 s: %1</translation>
    </message>
    <message>
        <source> · %1 gone</source>
        <translation> · %1 weg</translation>
    </message>
    <message>
        <source>: nothing sent</source>
        <translation>: nichts gesendet</translation>
    </message>
    <message>
        <source>Nothing was sent: %1</source>
        <translation>Nichts wurde gesendet: %1</translation>
    </message>
    <message>
        <source>: no addresses assigned</source>
        <translation>: keine Adressen vergeben</translation>
    </message>
    <message>
        <source>Import plan</source>
        <translation>Plan importieren</translation>
    </message>
    <message>
        <source>The plan was not imported: %1</source>
        <translation>Der Plan wurde nicht importiert: %1</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>Zeile %1: %2</translation>
    </message>
    <message>
        <source>no IPv4 address</source>
        <translation>keine IPv4-Adresse</translation>
    </message>
    <message>
        <source>up</source>
        <translation>verbunden</translation>
    </message>
    <message>
        <source>down</source>
        <translation>getrennt</translation>
    </message>
    <message>
        <source>no MAC address</source>
        <translation>keine MAC-Adresse</translation>
    </message>
    <message>
        <source>MAC %1</source>
        <translation>MAC %1</translation>
    </message>
    <message>
        <source>: press Refresh first</source>
        <translation>: zuerst Aktualisieren drücken</translation>
    </message>
    <message>
        <source>: press Refresh</source>
        <translation>: Aktualisieren drücken</translation>
    </message>
    <message>
        <source>IP %1, netmask %2, gateway %3</source>
        <translation>IP %1, Netzmaske %2, Gateway %3</translation>
    </message>
    <message>
        <source>, DHCP on</source>
        <translation>, DHCP an</translation>
    </message>
    <message>
        <source>, DHCP off</source>
        <translation>, DHCP aus</translation>
    </message>
    <message>
        <source>%1 has changed since it was picked: it now has %2. The boxes would send %3.</source>
        <translation>%1 hat sich geändert, seit es gewählt wurde: es hat jetzt %2. Die Felder würden %3 senden.</translation>
    </message>
    <message>
        <source>Send what the boxes say?</source>
        <translation>Senden, was in den Feldern steht?</translation>
    </message>
    <message>
        <source> Nothing sent.</source>
        <translation> Nichts gesendet.</translation>
    </message>
    <message numerus="yes">
        <source>Watching %1 · %n device(s)</source>
        <translation>
            <numerusform>Überwache %1 · %n Gerät</numerusform>
            <numerusform>Überwache %1 · %n Geräte</numerusform>
        </translation>
    </message>
    <message>
        <source>not searched yet</source>
        <translation>noch nicht gesucht</translation>
    </message>
    <message>
        <source>Notify through the desktop when devices appear or go</source>
        <translation>Über den Desktop benachrichtigen, wenn Geräte erscheinen oder verschwinden</translation>
    </message>
    <message>
        <source>%1 appeared (%2)</source>
        <translation>%1 ist erschienen (%2)</translation>
    </message>
    <message>
        <source>%1 is gone (%2)</source>
        <translation>%1 ist verschwunden (%2)</translation>
    </message>
    <message>
        <source>%1 is back (%2)</source>
        <translation>%1 ist zurück (%2)</translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>und %n weiteres</numerusform>
            <numerusform>und %n weitere</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n device(s) appeared or went</source>
        <translation>
            <numerusform>%n Gerät ist erschienen oder verschwunden</numerusform>
            <numerusform>%n Geräte sind erschienen oder verschwunden</numerusform>
        </translation>
    </message>
    <message>
        <source>The labels were not read: %1</source>
        <translation>Die Namen wurden nicht gelesen: %1</translation>
    </message>
</context>
<context>
    <name>Translations</name>
    <message>
        <source>there is no translation for &apos;%1&apos;, so the texts stay English (languages: %2)</source>
        <translation>es gibt keine Übersetzung für „%1“, daher bleiben die Texte englisch (Sprachen: %2)</translation>
    </message>
</context>
<context>
    <name>WebPageTexts</name>
    <message>
        <source>The IP address &quot;%1&quot; is not a dotted quad</source>
        <translation>Die IP-Adresse &quot;%1&quot; ist keine Adresse in Punktschreibweise</translation>
    </message>
    <message>
        <source>The port &quot;%1&quot; is not a number from 1 to 65535</source>
        <translation>Der Port &quot;%1&quot; ist keine Zahl von 1 bis 65535</translation>
    </message>
</context>
</TS>
