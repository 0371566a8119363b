#include "ProxyConfig.h"

const char* const kProxyTooLargeReply =
    "{\"error\":{\"text\":\"Изображение слишком большое для загрузки: не более 32 МБ\",\"code\":\"too_large\"}}";

std::string ProxyConfig(const std::string& dir, int proxyPort, const std::vector<int>& servicePorts, int workers) {
    std::string upstream;
    for (int port : servicePorts)
        upstream += "        server 127.0.0.1:" + std::to_string(port) + " max_fails=1 fail_timeout=1s;\n";
    // Uploads may go to the next instance also after they were sent (non_idempotent): the service stores an upload
    // sent again once. A 503 is the service's own answer (its database out of reach, Retry-After): it goes to the
    // client as it is, and leaves the instance in the pool. A body over the limit gets the service's JSON refusal.
    return "daemon off;\nworker_processes " + std::to_string(workers) + ";\npid " + dir + "/nginx.pid;\nerror_log " +
           dir +
           "/error.log warn;\nevents { worker_connections 512; }\nhttp {\n    access_log off;\n"
           "    client_body_temp_path " +
           dir + "/body;\n    proxy_temp_path " + dir +
           "/proxy;\n"
           "    fastcgi_temp_path " +
           dir + "/fastcgi;\n    uwsgi_temp_path " + dir +
           "/uwsgi;\n"
           "    scgi_temp_path " +
           dir +
           "/scgi;\n    client_max_body_size 32m;\n    client_body_buffer_size 1m;\n"
           "    upstream glimmet {\n" +
           upstream +
           "        keepalive 16;\n    }\n"
           "    server {\n        listen 127.0.0.1:" +
           std::to_string(proxyPort) +
           ";\n"
           "        location / {\n            proxy_pass http://glimmet;\n            proxy_http_version 1.1;\n"
           "            proxy_set_header Connection \"\";\n"
           "            proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;\n"
           "            proxy_next_upstream error timeout http_502 non_idempotent;\n"
           "            proxy_connect_timeout 2s;\n            proxy_read_timeout 30s;\n        }\n"
           "        error_page 413 =200 @too_large;\n"
           "        location @too_large {\n            default_type \"application/json; charset=utf-8\";\n"
           "            return 200 '" +
           kProxyTooLargeReply + "';\n        }\n    }\n}\n";
}
