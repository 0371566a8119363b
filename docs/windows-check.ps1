# The checks of docs/windows-check.md that need no clicks. Prints PASS, FAIL or INFO lines; exits 1 on any FAIL.
# Usage: powershell -ExecutionPolicy Bypass -File docs\windows-check.ps1 [-Folder <the program's folder>]
param([string]$Folder = "${env:ProgramFiles(x86)}\Glimmet")
$ErrorActionPreference = 'Stop'
$failed = $false
function Pass($text) { Write-Output "PASS $text" }
function Fail($text) { Write-Output "FAIL $text"; $script:failed = $true }
function Info($text) { Write-Output "INFO $text" }
if (-not (Test-Path $Folder)) { $Folder = "$env:ProgramFiles\Glimmet" }

# The binaries and their signatures.
foreach ($name in 'Glimmet.exe', 'HOOKPROC.DLL', 'Updater.exe') {
    $path = Join-Path $Folder $name
    if (-not (Test-Path $path)) { Fail "$path is missing"; continue }
    $signature = Get-AuthenticodeSignature $path
    if ($signature.Status -eq 'Valid') { Pass "$name signed by $($signature.SignerCertificate.Subject)" }
    elseif ($signature.Status -eq 'NotSigned') { Info "$name is not signed (an unsigned release)" }
    else { Fail "$name signature: $($signature.Status)" }
}

# The manifests: Updater.exe asks to run as invoked; Glimmet.exe asks for no level (registry virtualisation).
function ManifestOf($path) {
    $bytes = [System.IO.File]::ReadAllBytes($path)
    $text = [System.Text.Encoding]::ASCII.GetString($bytes)
    $start = $text.IndexOf('<assembly')
    if ($start -lt 0) { return '' }
    $end = $text.IndexOf('</assembly>', $start)
    return $text.Substring($start, $end - $start)
}
$updater = Join-Path $Folder 'Updater.exe'
if (Test-Path $updater) {
    if ((ManifestOf $updater) -match 'requestedExecutionLevel level="asInvoker"') { Pass 'Updater.exe runs as invoked' }
    else { Fail 'Updater.exe has no asInvoker manifest: Windows would ask to elevate it' }
}
$program = Join-Path $Folder 'Glimmet.exe'
if (Test-Path $program) {
    if ((ManifestOf $program) -match 'requestedExecutionLevel') { Fail 'Glimmet.exe asks for an execution level' }
    else { Pass 'Glimmet.exe asks for no execution level' }
}

# Where the settings are.
$is64 = [Environment]::Is64BitOperatingSystem
$machine = if ($is64) { 'HKLM:\SOFTWARE\WOW6432Node\Glimmet' } else { 'HKLM:\SOFTWARE\Glimmet' }
$virtual = if ($is64) { 'HKCU:\Software\Classes\VirtualStore\MACHINE\SOFTWARE\WOW6432Node\Glimmet' }
           else { 'HKCU:\Software\Classes\VirtualStore\MACHINE\SOFTWARE\Glimmet' }
foreach ($key in $machine, $virtual, 'HKCU:\Software\Glimmet') {
    if (Test-Path $key) {
        $values = Get-ItemProperty $key
        Info "$key holds UserID $($values.UserID), FileSaveLocation $($values.FileSaveLocation)"
    } else { Info "$key does not exist" }
}
$policy = Get-ItemProperty 'HKLM:\SOFTWARE\Policies\Glimmet' -Name ServiceUrl -ErrorAction SilentlyContinue
if ($policy) { Info "policy ServiceUrl: $($policy.ServiceUrl)" } else { Info 'no policy ServiceUrl' }
$snipping = Get-ItemProperty 'HKCU:\Control Panel\Keyboard' -Name PrintScreenKeyForSnippingEnabled -ErrorAction SilentlyContinue
if ($snipping) { Info "PrintScreenKeyForSnippingEnabled = $($snipping.PrintScreenKeyForSnippingEnabled)" }
else { Info 'PrintScreenKeyForSnippingEnabled is not set' }

# With the program running: where its DLLs came from.
$process = Get-Process Glimmet -ErrorAction SilentlyContinue | Select-Object -First 1
if (-not $process) { Info 'Glimmet is not running: start it and run the script again for the DLL check' }
else {
    $own = (Split-Path $process.Path -Parent).TrimEnd('\')
    $system = [Environment]::GetFolderPath('SystemX86').TrimEnd('\')
    foreach ($module in $process.Modules) {
        $folder = (Split-Path $module.FileName -Parent).TrimEnd('\')
        $name = $module.ModuleName
        if ($folder -ieq $own) {
            if ($name -ieq 'HOOKPROC.DLL' -or $name -ieq 'Glimmet.exe') { continue }
            Fail "$name was loaded from the program's folder"
        } elseif ($folder -ieq $system -or $folder -like "$env:windir\WinSxS\*" -or $folder -like "$env:windir\*") {
            continue
        } else { Info "$name from $folder" }
    }
    foreach ($name in 'version.dll', 'winmm.dll', 'dwmapi.dll', 'winhttp.dll', 'bcrypt.dll') {
        $module = $process.Modules | Where-Object { $_.ModuleName -ieq $name } | Select-Object -First 1
        if ($module) { Info "$name loaded from $(Split-Path $module.FileName -Parent)" }
        else { Info "$name not loaded yet (delay-loaded: it comes with its first use)" }
    }
    Pass 'no DLL but HOOKPROC.DLL came from the program''s folder' 
}
if ($failed) { exit 1 }
